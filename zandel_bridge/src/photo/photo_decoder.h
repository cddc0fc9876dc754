// Decodes photos at reduced size: libvips with shrink-on-load for image files,
// the embedded preview through libraw for camera RAW files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "dispatch/reply.h"
#include "photo/decoded_photo.h"
#include "photo/file_type.h"

namespace zandel::engine {

// Starts libvips and sets up what the decoders need from the process, once
// (thread-safe; later calls do nothing). The engine calls it when it starts,
// before any of its workers runs.
void startImageLibrary();

// Why the image library cannot work (it failed to start); nothing when ready.
std::optional<std::string> imageLibraryProblem();

// Makes the engine behave as if the image library had failed to start.
void setImageLibraryProblemForTesting(std::optional<std::string> problem);

// Gives back what decoders keep for the next photo (a scan ended). What the C
// library's heap keeps of freed memory is the host process's to return.
void releaseDecoderMemory();

// Never throws for bad input: every failure is a status with a message.
DecodedPhoto decodePhoto(const std::filesystem::path& path, FileType type);

// Writes `image` as a small JPEG thumbnail; false when it cannot be written.
bool writeThumbnail(const RgbImage& image, const std::filesystem::path& target);

// The embedded preview of a RAW file as JPEG bytes, upright. Throws
// DeclaredError with the reason when there is none.
Bytes rawPreviewJpeg(const std::filesystem::path& path);

}  // namespace zandel::engine
