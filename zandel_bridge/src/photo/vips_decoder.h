// Decodes image files through libvips at working size: JPEGs at the
// smallest DCT scale that covers it (progressive ones straight through
// libjpeg, photo/scaled_jpeg), other formats through libvips' thumbnail.
#pragma once

#include <filesystem>

#include "photo/decoded_photo.h"
#include "photo/file_type.h"

namespace zandel::engine {

// `path` reads the opened photo; never throws for bad input.
DecodedPhoto decodeWithVips(const std::filesystem::path& path, FileType type);

}  // namespace zandel::engine
