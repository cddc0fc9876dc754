/*
 * Turns the fixed-layout text of EXIF time fields into numbers, with an empty result for text that
 * does not fit. Dates go through the C library's local time, so the same text gives different
 * seconds under different time zone settings of the process.
 */
#include "photo/exif_time.h"

#include <ctime>

namespace zandel::engine {

namespace {

// The caller must make sure that `at + digits` lies within the text. On failure `value` may hold
// the digits read so far.
bool readNumber(std::string_view text, std::size_t at, std::size_t digits, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> parseExifDateTime(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // The last field ends at 17 + 2 = 19, so this one check covers every read below.
  if (text.size() < 19) return std::nullopt;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!readNumber(text, 0, 4, year) || !readNumber(text, 5, 2, month) || !readNumber(text, 8, 2, day) ||
      !readNumber(text, 11, 2, hour) || !readNumber(text, 14, 2, minute) || !readNumber(text, 17, 2, second)) {
    return std::nullopt;
  }
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 60) {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // Lets mktime work out whether daylight saving applied on that date; a fixed 0 would put summer
  // times an hour off.
  parts.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&parts);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

std::optional<std::int32_t> parseExifSubseconds(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::int32_t millis = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    // The first three digits weigh 100, 10 and 1, so "07" gives 70 and "123456" gives 123. Later
    // digits add nothing but must still be digits.
    if (i < 3) millis += (c - '0') * (i == 0 ? 100 : i == 1 ? 10 : 1);
  }
  return millis;
}

}  // namespace zandel::engine
