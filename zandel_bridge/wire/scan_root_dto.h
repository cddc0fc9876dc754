// One chosen folder of a scan.
#pragma once

#include "wire/wire_hash.h"

#include <string>

namespace zandel {

struct ScanRootDto {
  std::string path{};  // UTF-8
  // When the same photo also lies in another chosen folder, the copy there is
  // the one suggested as keeper.
  bool lowerPriority = false;

  bool operator==(const ScanRootDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::ScanRootDto> {
  std::size_t operator()(const zandel::ScanRootDto& r) const {
    return zandel::wire_hash::combined(r.path, r.lowerPriority);
  }
};
