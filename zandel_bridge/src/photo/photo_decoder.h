// Decodes photos at reduced size: libvips with shrink-on-load for image files,
// the embedded preview through libraw for camera RAW files.
#pragma once

#include <filesystem>
#include <string>

#include "dispatch/reply.h"
#include "photo/decoded_photo.h"
#include "photo/file_type.h"

namespace zandel::engine {

// Starts libvips once per process (thread-safe; later calls do nothing).
void ensureImageLibrary();

// Never throws for bad input: every failure is a status with a message.
DecodedPhoto decodePhoto(const std::filesystem::path& path, FileType type);

// Writes `image` as a small JPEG thumbnail; false when it cannot be written.
bool writeThumbnail(const RgbImage& image, const std::filesystem::path& target);

// The embedded preview of a RAW file as JPEG bytes, upright. Throws
// DeclaredError with the reason when there is none.
Bytes rawPreviewJpeg(const std::filesystem::path& path);

}  // namespace zandel::engine
