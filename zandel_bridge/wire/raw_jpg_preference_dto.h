// Which file of a RAW and JPEG pair the engine prefers as keeper. Travels as
// its position, counted from 0.
#pragma once

#include <cstdint>

namespace zandel {

enum class RawJpgPreferenceDto : std::int32_t {
  preferRaw = 0,
  preferJpg = 1,
  noPreference = 2,
  keepBoth = 3,
};

}  // namespace zandel
