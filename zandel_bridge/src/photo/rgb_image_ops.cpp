/*
 * Shrinks and reorients 8-bit RGB images held as tightly packed rows of three bytes per pixel.
 * Shrinking works out per-axis lists of source pixels and weights, then applies them in two
 * passes, across and then down, through a float buffer. Reorienting copies each stored pixel to
 * its computed place. Both leave the input untouched, return a new image and share no state, so
 * they can be called in either order.
 */
#include "photo/rgb_image_ops.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zandel::engine {

namespace {

// Weights of the source pixels that cover each destination pixel along one axis.
struct Span {
  int first = 0;
  std::vector<float> weights;
};

// Expects `to` between 1 and `from`. Each span's weights add up to about 1, so brightness is kept.
// From 5 to 2 the scale is 2.5: the first span starts at 0 with weights 0.4, 0.4, 0.2, the second
// at 2 with 0.2, 0.4, 0.4, and pixel 2 is split between them.
std::vector<Span> areaSpans(int from, int to) {
  std::vector<Span> spans(static_cast<std::size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int d = 0; d < to; ++d) {
    const double start = d * scale;
    // Capped because rounding in the product could pass `from` and add a pixel beyond the end of
    // the row or column.
    const double end = std::min<double>(from, (d + 1) * scale);
    Span& span = spans[d];
    span.first = static_cast<int>(std::floor(start));
    for (int s = span.first; s < end; ++s) {
      const double covered = std::min<double>(s + 1, end) - std::max<double>(s, start);
      span.weights.push_back(static_cast<float>(covered / scale));
    }
  }
  return spans;
}

}  // namespace

RgbImage shrinkToFit(const RgbImage& image, int maxSide) {
  const int longest = std::max(image.width, image.height);
  if (longest <= maxSide || image.width <= 0 || image.height <= 0) return image;
  // The product is taken in double so that it can't overflow an int. A thin side may round to 0
  // and is raised to 1: 5000 by 2 at `maxSide` 100 gives 100 by 1.
  const int width = std::max(1, static_cast<int>(std::lround(double(image.width) * maxSide / longest)));
  const int height = std::max(1, static_cast<int>(std::lround(double(image.height) * maxSide / longest)));
  const auto columns = areaSpans(image.width, width);
  const auto rows = areaSpans(image.height, height);
  // Columns first, into floats; then rows.
  std::vector<float> narrow(static_cast<std::size_t>(width) * image.height * 3);
  // This pass keeps the full source height and doesn't round, so rounding happens just once, at
  // the end.
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 3;
    float* out = narrow.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      float sum[3] = {0, 0, 0};
      const Span& span = columns[x];
      for (std::size_t k = 0; k < span.weights.size(); ++k) {
        const std::uint8_t* p = in + (span.first + static_cast<int>(k)) * 3;
        for (int c = 0; c < 3; ++c) sum[c] += span.weights[k] * p[c];
      }
      for (int c = 0; c < 3; ++c) out[x * 3 + c] = sum[c];
    }
  }
  RgbImage result;
  result.width = width;
  result.height = height;
  result.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const Span& span = rows[y];
    std::uint8_t* out = result.pixels.data() + static_cast<std::size_t>(y) * width * 3;
    for (int i = 0; i < width * 3; ++i) {
      float sum = 0;
      for (std::size_t k = 0; k < span.weights.size(); ++k) {
        sum += span.weights[k] * narrow[static_cast<std::size_t>(span.first + static_cast<int>(k)) * width * 3 + i];
      }
      // Float weights may add up to slightly more than 1, so the sum is clamped before it is
      // narrowed to a byte.
      out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
    }
  }
  return result;
}

RgbImage applyOrientation(const RgbImage& image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  // Orientations 5 to 8 exchange rows and columns, so width and height trade places.
  const bool swap = orientation >= 5;
  RgbImage result;
  result.width = swap ? image.height : image.width;
  result.height = swap ? image.width : image.height;
  result.pixels.resize(image.pixels.size());
  const int w = image.width;
  const int h = image.height;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Where the stored pixel (x, y) lands in the upright picture.
      int ux = x;
      int uy = y;
      switch (orientation) {
        case 2:
          ux = w - 1 - x;
          break;  // mirrored
        case 3:
          ux = w - 1 - x;
          uy = h - 1 - y;
          break;  // upside down
        case 4:
          uy = h - 1 - y;
          break;  // mirrored upside down
        case 5:
          ux = y;
          uy = x;
          break;  // transposed
        // For a 4 by 3 image, stored pixel (0, 0) lands at (2, 0) and (0, 2) at (0, 0) of the 3 by
        // 4 result.
        case 6:
          ux = h - 1 - y;
          uy = x;
          break;  // turned 90 degrees clockwise
        case 7:
          ux = h - 1 - y;
          uy = w - 1 - x;
          break;  // transversed
        case 8:
          ux = y;
          uy = w - 1 - x;
          break;  // turned 90 degrees anticlockwise
        default:
          break;
      }
      const std::uint8_t* from = image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      // The row stride here is the result's width, which equals `h` rather than `w` when the axes
      // are swapped.
      std::uint8_t* to = result.pixels.data() + (static_cast<std::size_t>(uy) * result.width + ux) * 3;
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  return result;
}

}  // namespace zandel::engine
