// The result of regrouping photos at another sensitivity.
#pragma once

#include "wire/group_dto.h"
#include "wire/photo_dto.h"
#include "wire/wire_hash.h"
#include "wire/wire_list.h"

namespace zandel {

// Any list may be null, which the writer sends as a zero count.
struct RegroupResultDto {
  WireList<GroupDto> groups{};
  WireList<PhotoDto> screenshots{};
  WireList<PhotoDto> unusable{};
  WireList<PhotoDto> ungrouped{};

  bool operator==(const RegroupResultDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::RegroupResultDto> {
  // The defaulted comparison picks up a new field by itself, but this argument list has to be
  // extended by hand.
  std::size_t operator()(const zandel::RegroupResultDto& r) const {
    return zandel::wire_hash::combined(r.groups, r.screenshots, r.unusable, r.ungrouped);
  }
};
