#include "trash/file_ops.h"

#include <array>
#include <chrono>
#include <random>

namespace zandel::engine::trash {

fs::path firstFreeName(const fs::path& wanted) {
  std::error_code ignored;
  if (!fs::exists(fs::symlink_status(wanted, ignored))) return wanted;
  // ".hidden" is all stem: the standard library splits it the same way.
  const fs::path stem = wanted.stem();
  const fs::path extension = wanted.extension();
  for (int n = 2;; ++n) {
    fs::path candidate = wanted.parent_path() / stem;
    candidate += " (" + std::to_string(n) + ")";
    candidate += extension;
    if (!fs::exists(fs::symlink_status(candidate, ignored))) return candidate;
  }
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
