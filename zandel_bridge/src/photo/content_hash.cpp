/*
 * Hashes a file in 256 KiB chunks through a streaming XXH3 state, checking for cancellation before
 * each chunk. A failure and a cancellation give the same empty result; an empty file still gets a
 * hash.
 */
#include "photo/content_hash.h"

#include <xxhash.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace zandel::engine {

namespace {
constexpr std::size_t kChunk = 256 << 10;
}  // namespace

std::optional<ContentHash> hashFileContents(const std::filesystem::path& path, const std::atomic<bool>* cancelled) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
  if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) return std::nullopt;
  thread_local std::unique_ptr<char[]> buffer(new char[kChunk]);
  while (in) {
    if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
      return std::nullopt;
    }
    in.read(buffer.get(), static_cast<std::streamsize>(kChunk));
    const std::streamsize got = in.gcount();
    // The last read can fall short and fail the stream, yet its bytes count: 300 KiB arrives as
    // 256, then 44.
    if (got > 0) XXH3_128bits_update(state.get(), buffer.get(), static_cast<std::size_t>(got));
  }
  if (in.bad()) return std::nullopt;
  XXH128_canonical_t canonical;
  // The canonical form fixes the byte order, so the hash is the same on every platform.
  XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state.get()));
  ContentHash hash;
  std::copy(std::begin(canonical.digest), std::end(canonical.digest), hash.begin());
  return hash;
}

}  // namespace zandel::engine
