// One entry of the engine's trash index.
#pragma once

#include "wire/wire_hash.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zandel {

struct TrashEntryDto {
  std::string entryId{};
  std::string originalPath{};
  std::string trashPath{};
  std::int64_t trashedAt = 0;  // seconds since the Unix epoch
  std::optional<std::string> thumbnailPath{};
  bool systemTrash = false;  // in the operating system's trash rather than the application's

  bool operator==(const TrashEntryDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::TrashEntryDto> {
  std::size_t operator()(const zandel::TrashEntryDto& e) const {
    return zandel::wire_hash::combined(e.entryId, e.originalPath, e.trashPath, e.trashedAt, e.thumbnailPath,
                                       e.systemTrash);
  }
};
