// Capture times as EXIF writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zandel::engine {

// Seconds since the Unix epoch of an EXIF date "YYYY:MM:DD HH:MM:SS" (text
// after it is ignored), read as local time like the camera's clock; nothing
// for blank, zero or impossible dates.
std::optional<std::int64_t> parseExifDateTime(std::string_view text);

// Milliseconds of an EXIF sub-second field: its digits are the decimal
// fraction ("5" and "50" are half a second); nothing for blank or non-digit text.
std::optional<std::int32_t> parseExifSubseconds(std::string_view text);

}  // namespace zandel::engine
