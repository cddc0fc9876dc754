// How alike two measured photos are.
#pragma once

#include <cstdint>

#include "photo/photo_features.h"

namespace zandel::engine {

// Share of differing bits of two perceptual hashes (0..1).
double hashDistance(std::uint64_t a, std::uint64_t b);

// Hash distance of two photos: the smallest over the whole pictures and each
// one's centre view against the other's whole picture (a slightly cropped copy).
double pictureDistance(const PhotoFeatures& a, const PhotoFeatures& b);

// Visual similarity (0..1): the correlation of the grey miniatures, of their
// values or of their ranks (blind to brightness, contrast and tone curves),
// over the same alignments as pictureDistance, lowered as the colour layouts
// drift apart.
double visualSimilarity(const PhotoFeatures& a, const PhotoFeatures& b);

// A picture without structure: its grey miniature varies by less than a level
// (a black frame, a blank page). Its hash is noise, and it looks like every
// other such picture.
bool isFlatPicture(const PhotoFeatures& features);

// Whether every measure the comparisons read is equal: such pictures look the
// same to every test (files of one picture, near-identical copies).
bool sameLook(const PhotoFeatures& a, const PhotoFeatures& b);

}  // namespace zandel::engine
