// Decodes photos at reduced size: each file opened once, then handed to its
// decoder (photo/vips_decoder for image files, photo/raw_preview for camera
// RAW files). The library's start is photo/image_library, thumbnails are
// photo/thumbnail_writer.
#pragma once

#include <filesystem>

#include "dispatch/reply.h"
#include "photo/decoded_photo.h"
#include "photo/file_type.h"

namespace zandel::engine {

// Gives back what decoders keep for the next photo (a scan ended). What the C
// library's heap keeps of freed memory is the host process's to return.
void releaseDecoderMemory();

// Never throws for bad input: every failure is a status with a message.
DecodedPhoto decodePhoto(const std::filesystem::path& path, FileType type);

// The embedded preview of a RAW file as JPEG bytes, upright. Throws
// DeclaredError with the reason when there is none.
Bytes rawPreviewJpeg(const std::filesystem::path& path);

}  // namespace zandel::engine
