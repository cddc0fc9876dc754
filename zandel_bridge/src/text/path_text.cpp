/*
 * Converts paths to UTF-8 text and back by way of char8_t strings.
 */
#include "text/path_text.h"

namespace zandel::engine {

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path pathFromUtf8(std::string_view text) {
  // Plain char input would be read in the platform's native encoding, not as UTF-8.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace zandel::engine
