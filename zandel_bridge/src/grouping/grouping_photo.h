// One photo as grouping sees it: its measures and where it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "photo/content_hash.h"
#include "photo/file_type.h"
#include "photo/photo_features.h"

namespace zandel::engine {

struct GroupingPhoto {
  std::int64_t id = 0;
  PhotoFeatures features;
  std::optional<ContentHash> contentHash;  // its bytes, when they could be read
  std::int64_t sizeBytes = 0;
  std::size_t root = 0;
  bool lowerPriority = false;
  FileType type = FileType::jpeg;
  std::string folder;  // parent folder, native bytes
  std::string name;    // file name, native bytes
  std::string stem;    // file name without extension, lower case (RAW + JPEG pairs)
  bool screenshot = false;
  double sharpness = 0;  // on the blur threshold's scale (grouping/sharpness.h)
  bool unusable = false;
  // What the report says besides the measures.
  std::string displayPath;  // valid UTF-8
  std::string thumbnailPath;
  std::optional<std::string> decision;
};

}  // namespace zandel::engine
