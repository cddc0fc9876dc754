/*
 * Moves whole files as binary bytes so that tests can compare photos exactly, and loads the large
 * fixture photo once per process for copying into place.
 */
#include "photo_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zandel::engine::trash::testing {

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file gives the same empty string as an empty one, so holds() checks for a
  // regular file first.
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

::testing::AssertionResult holds(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return ::testing::AssertionFailure() << path << " is not a file";
  }
  const std::string found = readBytes(path);
  if (found.size() != bytes.size()) {
    return ::testing::AssertionFailure() << path << " holds " << found.size() << " bytes, not " << bytes.size();
  }
  // The size check above keeps this from reading past the end of the expected bytes; "abX" against
  // "abc" differs at byte 2.
  const auto differ = std::mismatch(found.begin(), found.end(), bytes.begin());
  if (differ.first != found.end()) {
    return ::testing::AssertionFailure() << path << " differs at byte " << (differ.first - found.begin());
  }
  return ::testing::AssertionSuccess();
}

std::string largePhotoBytes() {
  // If the lambda throws, the static stays uninitialized and the next call tries again.
  static const std::string bytes = [] {
    const char* fixtures = std::getenv("ZANDEL_PHOTO_FIXTURES");
    if (!fixtures) throw std::runtime_error("ZANDEL_PHOTO_FIXTURES is not set");
    std::string read = readBytes(std::filesystem::path(fixtures) / "jpeg/src-exiv2/ReaganLargeJpg.jpg");
    // A missing file reads as empty and ends here too; exactly 1048576 bytes is still too small.
    if (read.size() <= (1 << 20)) throw std::runtime_error("the large photo fixture is missing");
    return read;
  }();
  return bytes;
}

std::string placePhoto(const std::filesystem::path& path) {
  const std::string bytes = largePhotoBytes();
  writeBytes(path, bytes);
  return bytes;
}

}  // namespace zandel::engine::trash::testing
