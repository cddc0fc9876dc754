// Decodes a JPEG at 1/2, 1/4 or 1/8 scale straight through libjpeg, with the
// coefficients of progressive and multi-scan JPEGs (all of them, whatever the
// scale) in CoefficientMemory rather than the C library's heap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zandel::engine {

struct ScaledJpeg {
  enum class Status {
    ok,
    damaged,      // unreadable or cut short
    unsupported,  // a colour space other than grey, YCbCr or RGB: for another decoder
  };
  Status status = Status::damaged;
  int width = 0;
  int height = 0;
  int bands = 0;                     // 1 (grey) or 3 (RGB)
  std::vector<std::uint8_t> pixels;  // rows top to bottom, as stored (not turned upright)
};

// `shrink` is 1, 2, 4 or 8. Gives the same pixels as libvips' JPEG loader at
// that shrink.
ScaledJpeg decodeScaledJpeg(const std::filesystem::path& path, int shrink);

}  // namespace zandel::engine
