// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), the
// one check both sides of the wire and the program's arguments go through:
// nothing the engine sends may hold malformed UTF-8, since the application
// reads every string strictly.
#pragma once

#include <string>
#include <string_view>

namespace zandel {

bool isValidUtf8(std::string_view text);

// The text with every malformed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

}  // namespace zandel
