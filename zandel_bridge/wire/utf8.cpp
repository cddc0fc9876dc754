/*
 * Steps through text one sequence at a time, both to check it and to repair it. The two share one
 * length test, where 0 means malformed, so they can't disagree about what is valid.
 */
#include "wire/utf8.h"

#include <cstddef>
#include <cstdint>

namespace zandel {

namespace {

// Length of the well-formed sequence starting at `i`, or 0 when malformed
// (overlong forms, surrogates and values above U+10FFFF are malformed).
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The second byte's range settles the special cases: E0 80 80 is overlong and fails because 0x80
  // is below 0xA0, and ED A0 80, a surrogate, fails because 0xA0 is above 0x9F.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the later bytes are read, since indexing a string_view checks no bounds.
  if (i + length > text.size()) return 0;
  const std::uint8_t second = byte(i + 1);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string toValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Skips one byte, not the length the lead promised, so a good character behind a broken one
      // survives: E2 82 41 gives two U+FFFD and then "A".
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace zandel
