// The large blocks JPEG decodes keep their coefficients in: mapped from the
// system directly and reused from decode to decode, never part of the C
// library's per-thread heaps (which keep freed blocks for good, one heap per
// worker that ever held one).
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace zandel::engine {

class CoefficientMemory {
 public:
  // Free blocks kept for the next decodes, in bytes at most: they sit outside
  // the decode budget, so a few blocks only (more bought no measurable speed).
  static constexpr std::size_t kKeptBytes = std::size_t{16} << 20;

  static CoefficientMemory& instance();

  // A block of at least `bytes`, zero-filled when asked; null when the system
  // has no memory for it.
  void* take(std::size_t bytes, bool zeroed, std::size_t& granted);
  // Back for reuse, or to the system when more than kKeptBytes would be kept.
  void give(void* block, std::size_t granted);
  // Every free block back to the system (a scan ended).
  void releaseFree();

  // Bytes mapped now, in use and free.
  std::size_t mappedBytes() const;

 private:
  struct Block {
    void* data;
    std::size_t bytes;
  };
  CoefficientMemory() = default;
  static void* map(std::size_t bytes);
  static void unmap(void* data, std::size_t bytes);

  mutable std::mutex mutex_;
  std::vector<Block> free_;
  std::size_t freeBytes_ = 0;
  std::size_t usedBytes_ = 0;
};

}  // namespace zandel::engine
