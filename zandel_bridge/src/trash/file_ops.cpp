#include "trash/file_ops.h"

#include <array>
#include <chrono>
#include <random>

#include "trash/chunk_reader.h"

namespace zandel::engine::trash {

namespace {

// The longest file name most file systems take: 255 bytes, or 255 UTF-16 units on Windows.
constexpr std::size_t kMaxNameUnits = 255;

// `text` cut to at most `room` units, never inside a character.
fs::path::string_type cutToFit(fs::path::string_type text, std::size_t room) {
  if (text.size() <= room) return text;
  text.resize(room);
#ifdef _WIN32
  if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
#else
  std::size_t lead = text.size();
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (text.size() - (lead - 1) < length) text.resize(lead - 1);
  }
#endif
  return text;
}

}  // namespace

fs::path firstFreeName(const fs::path& wanted) {
  // A look only: the rename that follows never replaces what the look missed.
  std::error_code ignored;
  if (!fs::exists(fs::symlink_status(wanted, ignored))) return wanted;
  // ".hidden" is all stem: the standard library splits it the same way.
  const fs::path::string_type stem = wanted.stem().native();
  fs::path::string_type extension = wanted.extension().native();
  for (int n = 2;; ++n) {
    const fs::path counter = " (" + std::to_string(n) + ")";
    // A name as long as a name can be gives up the end of its stem to the counter.
    const std::size_t fixed = counter.native().size() + extension.size();
    const fs::path::string_type shortened =
        fixed < kMaxNameUnits ? cutToFit(stem, kMaxNameUnits - fixed) : cutToFit(stem + extension, kMaxNameUnits / 2);
    fs::path candidate = wanted.parent_path() / shortened;
    candidate += counter;
    if (fixed < kMaxNameUnits) candidate += extension;
    if (!fs::exists(fs::symlink_status(candidate, ignored))) return candidate;
  }
}

std::error_code compareFiles(const fs::path& original, const fs::path& copy, bool& same) {
  return compareFileContents(original, copy, false, same);
}

std::error_code compareCutShortCopy(const fs::path& original, const fs::path& copy, bool& covered) {
  return compareFileContents(original, copy, true, covered);
}

bool isPlainAbsolutePath(const fs::path& path) {
  if (!path.is_absolute() || !path.has_filename()) return false;
  for (const fs::path& part : path.relative_path()) {
    if (part == "." || part == "..") return false;
  }
  return true;
}

std::string randomHexId() {
  static constexpr char digits[] = "0123456789abcdef";
  std::random_device source;
  std::string id;
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = source();
    for (int nibble = 0; nibble < 8; ++nibble) {
      id.push_back(digits[bits & 0xF]);
      bits >>= 4;
    }
  }
  return id;
}

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace zandel::engine::trash
