/*
 * Builds the argument list in UTF-8, checking narrow text as it stands and transcoding UTF-16 by
 * hand. One malformed spot empties the whole argument; nothing is repaired or replaced by a
 * substitute character.
 */
#include "rules/entry_arguments.h"

#include "wire/utf8.h"

namespace zandel::runner {

std::string validUtf8OrEmpty(std::string_view text) { return isValidUtf8(text) ? std::string(text) : std::string(); }

std::vector<std::string> entryArgumentsFromArgv(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // A null argv gives an empty list, while a null entry still takes its place as "".
  for (int i = 1; i < argc && argv; ++i) arguments.push_back(validUtf8OrEmpty(argv[i] ? argv[i] : ""));
  return arguments;
}

std::string wideToUtf8(const char16_t* text) {
  if (text == nullptr) return {};
  constexpr std::size_t kMaxUnits = 32767;
  std::size_t length = 0;
  while (length < kMaxUnits && text[length] != 0) ++length;
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    char32_t value = text[i];
    if (value >= 0xD800 && value <= 0xDBFF) {
      // A high half that is the last unit read, also through the cut at kMaxUnits, has no partner
      // and empties the result.
      if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return {};
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i passes the low
      // half.
      value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (value >= 0xDC00 && value <= 0xDFFF) {
      return {};
    }
    if (value < 0x80) {
      out += static_cast<char>(value);
    } else if (value < 0x800) {
      out += static_cast<char>(0xC0 | (value >> 6));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
      out += static_cast<char>(0xE0 | (value >> 12));
      out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (value >> 18));
      out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    }
  }
  return out;
}

}  // namespace zandel::runner
