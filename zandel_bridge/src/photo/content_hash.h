// Identity of a file's bytes, for exact copies.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace zandel::engine {

using ContentHash = std::array<std::uint8_t, 16>;

// XXH3 128-bit hash of the whole file; nothing when it cannot be read. Stops
// early (nothing) when `cancelled` turns true.
std::optional<ContentHash> hashFileContents(const std::filesystem::path& path,
                                            const std::atomic<bool>* cancelled = nullptr);

}  // namespace zandel::engine
