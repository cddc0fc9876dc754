// Paths as the UTF-8 text the wire, the store and the reports carry.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zandel::engine {

// The path's UTF-8 text (on POSIX its bytes as they are).
std::string utf8Of(const std::filesystem::path& path);
std::filesystem::path pathFromUtf8(std::string_view text);

}  // namespace zandel::engine
