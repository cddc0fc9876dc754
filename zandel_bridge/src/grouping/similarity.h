// How alike two measured photos are.
#pragma once

#include <cstdint>

#include "photo/photo_features.h"

namespace zandel::engine {

// Share of differing bits of two perceptual hashes (0..1).
double hashDistance(std::uint64_t a, std::uint64_t b);

// Visual similarity (0..1): the correlation of the grey miniatures (blind to
// brightness and contrast), lowered as the colour layouts drift apart.
double visualSimilarity(const PhotoFeatures& a, const PhotoFeatures& b);

}  // namespace zandel::engine
