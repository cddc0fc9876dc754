// A photo decoded at working size, with what its metadata says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zandel::engine {

// The longest side of the working image: small enough that a 12-megapixel
// JPEG decodes at 1/8 scale, large enough to measure sharpness.
inline constexpr int kWorkingSize = 480;

// The smallest JPEG DCT scale (8, 4, 2 or 1) whose decode still covers the
// working size, never below one row or column (libvips aborts the process on
// an empty image). The decoder and the decode's price both go by it.
inline int jpegShrinkFor(std::int64_t width, std::int64_t height) {
  int shrink = 8;
  while (shrink > 1 &&
         ((width > height ? width : height) / shrink < kWorkingSize || (width < height ? width : height) < shrink)) {
    shrink /= 2;
  }
  return shrink;
}

// Larger images are refused before decoding (decompression bombs).
inline constexpr std::int64_t kMaxPixels = 250'000'000;

// What made a file, as far as its metadata names it.
enum class SoftwareKind : std::uint8_t {
  unknown,
  screenshotTool,  // a screen-capture program, or marked as a screenshot
  imageEditor,     // a painting, drawing or photo editing program
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // sRGB, 3 bytes per pixel, rows top to bottom
};

enum class DecodeStatus {
  ok,
  failed,             // unreadable: a decode error with `message`
  heicCodecMissing,   // a HEIC/HEIF file that this system cannot decode
  rawWithoutPreview,  // a RAW file without a usable embedded preview
};

struct DecodedPhoto {
  DecodeStatus status = DecodeStatus::failed;
  std::string message;          // why it failed, for the person
  RgbImage image;               // upright (orientation applied), longest side at most kWorkingSize
  std::int64_t pixelWidth = 0;  // of the full-size photo, upright
  std::int64_t pixelHeight = 0;
  std::optional<std::int64_t> takenAt;      // seconds since the Unix epoch
  std::optional<std::int32_t> takenMillis;  // its sub-seconds (0..999), where the file has them
  bool hasCameraMetadata = false;           // the metadata names a camera make or model
  std::uint32_t cameraKey = 0;              // make and model as one number; 0 when unknown
  SoftwareKind software = SoftwareKind::unknown;
};

}  // namespace zandel::engine
