// Plain operations on decoded RGB images, done without libvips where its
// per-call overhead would outweigh the work.
#pragma once

#include "photo/decoded_photo.h"

namespace zandel::engine {

// The image scaled down by area averaging so that its longest side is at most
// `maxSide` (unchanged when already small enough).
RgbImage shrinkToFit(const RgbImage& image, int maxSide);

// The image turned upright for an EXIF orientation (1 to 8; others unchanged).
RgbImage applyOrientation(const RgbImage& image, int orientation);

}  // namespace zandel::engine
