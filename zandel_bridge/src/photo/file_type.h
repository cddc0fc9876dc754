// The photo file types the engine scans, told apart by extension.
#pragma once

#include <filesystem>
#include <optional>

#include "wire/file_type.h"

namespace zandel::engine {

// The type a file name's extension stands for (case-insensitive), if any.
std::optional<FileType> fileTypeOf(const std::filesystem::path& path);

}  // namespace zandel::engine
