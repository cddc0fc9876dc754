// Reading and writing whole files, and the real photo the trash tests move.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace zandel::engine::trash::testing {

std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

// Whether the file holds exactly `bytes`; says where it differs when not.
::testing::AssertionResult holds(const std::filesystem::path& path, const std::string& bytes);

// A camera JPEG larger than one read chunk of the verification (1 MiB).
std::string largePhotoBytes();
// Writes the large photo to `path` (creating folders) and returns its bytes.
std::string placePhoto(const std::filesystem::path& path);

}  // namespace zandel::engine::trash::testing
