// The result of trashing one photo.
#pragma once

#include "wire/wire_hash.h"

#include <optional>
#include <string>

namespace zandel {

struct TrashedPhotoDto {
  std::string entryId{};
  bool systemTrash = false;
  // Why the operating system's trash refused the file, when the engine fell
  // back to the application's trash.
  std::optional<std::string> warning{};

  bool operator==(const TrashedPhotoDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::TrashedPhotoDto> {
  std::size_t operator()(const zandel::TrashedPhotoDto& t) const {
    return zandel::wire_hash::combined(t.entryId, t.systemTrash, t.warning);
  }
};
