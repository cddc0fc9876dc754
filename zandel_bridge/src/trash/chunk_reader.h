// The byte comparisons of the trash run the same loop on every platform;
// only opening and reading a file differ, and they come in through a reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zandel::engine::trash {

// One open file, read from its start a chunk at a time.
class ChunkReader {
 public:
  virtual ~ChunkReader() = default;
  // Reads until `buffer` is full or the file ends; `filled` says how far it
  // got (0 at the end).
  virtual std::error_code readChunk(std::vector<char>& buffer, std::size_t& filled) = 0;
};

// Sets `result` to whether `copy` holds the same bytes as `original` (their
// sizes as the open files give them). With `cutShort`, `copy` may also be the
// beginning of `original` followed only by zeros.
std::error_code compareReaders(std::int64_t originalSize, ChunkReader& original, std::int64_t copySize,
                               ChunkReader& copy, bool cutShort, bool& result);

// The same for the files at two paths, opened as each platform opens them
// (without following links) and read through compareReaders.
std::error_code compareFileContents(const std::filesystem::path& original, const std::filesystem::path& copy,
                                    bool cutShort, bool& result);

}  // namespace zandel::engine::trash
