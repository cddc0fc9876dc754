// The program's command-line arguments as the application module receives
// them: every argument after the program's own name, as UTF-8. An argument
// that is not valid text becomes "" so the number and order stay.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zandel::runner {

// `text` when it is well-formed UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF), otherwise "".
std::string validUtf8OrEmpty(std::string_view text);

// argv[1..argc-1], each through `validUtf8OrEmpty`.
std::vector<std::string> entryArgumentsFromArgv(int argc, const char* const* argv);

// UTF-16 as UTF-8; a missing text, one holding an unpaired surrogate, gives
// "". At most 32,767 units are read (a longer text is cut there).
std::string wideToUtf8(const char16_t* text);

}  // namespace zandel::runner
