// Camera RAW files through their embedded previews: libraw's, else the
// largest JPEG stored inside (photo/embedded_jpeg).
#pragma once

#include <filesystem>

#include "dispatch/reply.h"
#include "photo/decoded_photo.h"

namespace zandel::engine {

// The preview at working size with the camera's metadata; `path` reads the
// opened photo. Never throws for bad input.
DecodedPhoto decodeRawPreview(const std::filesystem::path& path);

// The preview as JPEG bytes, upright. Throws DeclaredError with the reason
// when there is none.
Bytes rawPreviewBytes(const std::filesystem::path& path);

}  // namespace zandel::engine
