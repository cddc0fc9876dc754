// One group of photos found by a scan or a regrouping.
#pragma once

#include "wire/photo_dto.h"
#include "wire/wire_hash.h"
#include "wire/wire_list.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zandel {

struct GroupDto {
  std::int64_t id = 0;
  std::string kind{};  // "exact_duplicate" or "similar"
  bool isBurst = false;
  WireList<PhotoDto> photos{};  // compared by identity
  std::optional<double> similarity{};

  bool operator==(const GroupDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::GroupDto> {
  std::size_t operator()(const zandel::GroupDto& g) const {
    return zandel::wire_hash::combined(g.id, g.kind, g.isBurst, g.photos, g.similarity);
  }
};
