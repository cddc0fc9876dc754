// A file a scan could not read, with the reason.
#pragma once

#include "wire/wire_hash.h"

#include <string>

namespace zandel {

struct DecodeErrorDetailDto {
  std::string path{};
  std::string message{};

  bool operator==(const DecodeErrorDetailDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::DecodeErrorDetailDto> {
  std::size_t operator()(const zandel::DecodeErrorDetailDto& d) const {
    return zandel::wire_hash::combined(d.path, d.message);
  }
};
