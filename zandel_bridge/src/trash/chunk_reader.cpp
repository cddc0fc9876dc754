/*
 * Compares two open files chunk by chunk and stops at the first difference that settles the
 * answer; both readers must stand at the start of their files.
 */
#include "trash/chunk_reader.h"

#include <algorithm>
#include <cstring>

namespace zandel::engine::trash {
namespace {

constexpr std::size_t kChunk = 1 << 20;

bool allZero(const char* tail, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (tail[i] != 0) return false;
  }
  return true;
}

}  // namespace

std::error_code compareReaders(std::int64_t originalSize, ChunkReader& original, std::int64_t copySize,
                               ChunkReader& copy, bool cutShort, bool& result) {
  result = false;
  if (cutShort ? copySize > originalSize : originalSize != copySize) return {};
  std::vector<char> left(kChunk), right(kChunk);
  bool cut = false;  // the copy has ended its bytes of the original: only zeros may follow
  for (;;) {
    std::size_t leftSize = 0, rightSize = 0;
    if (auto failed = original.readChunk(left, leftSize)) return failed;
    if (auto failed = copy.readChunk(right, rightSize)) return failed;
    if (!cutShort && leftSize != rightSize) return {};
    if (rightSize == 0) break;
    std::size_t same = 0;
    if (!cut) {
      const std::size_t common = std::min(leftSize, rightSize);
      // The whole chunk of the copy matches, even if the original's chunk is longer; a copy that
      // simply ends early passes at the next, empty read.
      if (common == rightSize && std::memcmp(left.data(), right.data(), common) == 0) continue;
      if (!cutShort) return {};
      same = static_cast<std::size_t>(
          std::mismatch(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(common), right.begin()).first -
          left.begin());
      cut = true;
    }
    // For an original ABCD and a copy AB followed by two zeros, same is 2 and the two zeros pass.
    // Later chunks start at 0 and must be all zeros.
    if (!allZero(right.data() + same, rightSize - same)) return {};
  }
  result = true;
  return {};
}

}  // namespace zandel::engine::trash
