// How much memory decoding one photo takes, told from its header before any
// decoder runs, so a scan can keep the decodes in flight within a budget.
#pragma once

#include <cstdint>
#include <filesystem>

#include "photo/file_type.h"

namespace zandel::engine {

// What a photo's header says about the work of decoding it.
struct DecodeShape {
  enum class Kind { unknown, jpeg, png, webp, heif, tiff, bmp, raw };
  Kind kind = Kind::unknown;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t fileBytes = 0;
  // JPEG: the frame's components and their sampling factors.
  int components = 0;
  int horizontal[4] = {};
  int vertical[4] = {};
  // JPEG: the decoder keeps every coefficient of the image until the last
  // scan (progressive, or components in scans of their own), whatever the
  // scale it decodes at.
  bool wholeCoefficients = false;
  // JPEG: progressive with Huffman coding; at 1/8 scale the engine keeps only
  // the DC coefficients of components whose blocks become single pixels.
  bool progressive = false;
  // PNG: interlaced images decode whole before the first row comes out.
  bool interlaced = false;
  // PNG, TIFF, BMP: bytes of one pixel as stored.
  int bytesPerPixel = 0;
  // TIFF: rows read at once (a strip or a row of tiles).
  std::int64_t rowsPerChunk = 0;
  // WebP: an animation decodes its frames whole.
  bool animated = false;
};

// The header of the file as it is on disk. Never throws and never blocks on
// something that is not a plain file; what cannot be read stays unknown.
DecodeShape readDecodeShape(const std::filesystem::path& path, FileType type);

// The bytes a decode of that shape is expected to hold at its peak (the
// decoder's buffers, the working image and its copies). Unknown shapes get a
// cautious default.
std::int64_t expectedDecodeBytes(const DecodeShape& shape);

inline std::int64_t expectedDecodeBytes(const std::filesystem::path& path, FileType type) {
  return expectedDecodeBytes(readDecodeShape(path, type));
}

}  // namespace zandel::engine
