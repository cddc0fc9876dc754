// UTF-8 checks: nothing the engine sends may hold malformed UTF-8, since the
// application reads every string strictly.
#pragma once

#include <string>
#include <string_view>

namespace zandel::engine {

bool isValidUtf8(std::string_view text);

// The text with every malformed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

}  // namespace zandel::engine
