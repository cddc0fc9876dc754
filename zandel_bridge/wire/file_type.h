// The photo file types a scan tells apart.
#pragma once

#include <array>
#include <cstdint>

namespace zandel {

enum class FileType : std::uint8_t { jpeg, png, heic, tiff, webp, bmp, raw };

// Every type, in the order the wire and the settings list them.
inline constexpr std::array<FileType, 7> kFileTypes{FileType::jpeg, FileType::png, FileType::heic, FileType::tiff,
                                                    FileType::webp, FileType::bmp, FileType::raw};

}  // namespace zandel
