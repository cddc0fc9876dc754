/*
 * Hands out large memory blocks and takes them back into one process-wide free list, with a mutex
 * over the list and its two byte counts. A request reuses the smallest free block that fits, else
 * maps fresh memory; a returned block is kept or unmapped. The caller must return a block with the
 * exact size it was granted, as that number drives both the accounting and the unmapping.
 */
#include "photo/coefficient_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zandel::engine {

namespace {

std::size_t pageRounded(std::size_t bytes) {
  constexpr std::size_t kPage = 64 * 1024;
  // Rounds up to whole 64 KiB steps: 1 byte becomes 65536, 65537 becomes 131072.
  return (bytes + kPage - 1) / kPage * kPage;
}

}  // namespace

CoefficientMemory& CoefficientMemory::instance() {
  // Never destroyed: decodes may run while the process exits.
  static CoefficientMemory* memory = new CoefficientMemory();
  return *memory;
}

void* CoefficientMemory::map(std::size_t bytes) {
#ifndef _WIN32
  void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return data == MAP_FAILED ? nullptr : data;
#else
  return std::calloc(1, bytes);
#endif
}

void CoefficientMemory::unmap(void* data, std::size_t bytes) {
#ifndef _WIN32
  ::munmap(data, bytes);
#else
  (void)bytes;
  std::free(data);
#endif
}

void* CoefficientMemory::take(std::size_t bytes, bool zeroed, std::size_t& granted) {
  bytes = pageRounded(std::max<std::size_t>(bytes, 1));
  Block found{nullptr, 0};
  {
    std::lock_guard lock(mutex_);
    // The smallest free block that holds it; its pages are already the process's.
    auto best = free_.end();
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (it->bytes >= bytes && (best == free_.end() || it->bytes < best->bytes)) best = it;
    }
    if (best != free_.end()) {
      found = *best;
      free_.erase(best);
      freeBytes_ -= found.bytes;
    }
    // A reused block counts at its full size, the number given back later. A fresh one is counted
    // before it is mapped, so the mapping can run outside the lock; a failure takes the count back
    // below.
    usedBytes_ += found.data != nullptr ? found.bytes : bytes;
  }
  if (found.data != nullptr) {
    if (zeroed) std::memset(found.data, 0, bytes);
    granted = found.bytes;
    return found.data;
  }
  void* data = map(bytes);  // fresh pages read as zero
  if (data == nullptr) {
    std::lock_guard lock(mutex_);
    usedBytes_ -= bytes;
    return nullptr;
  }
  granted = bytes;
  return data;
}

void CoefficientMemory::give(void* block, std::size_t granted) {
  if (block == nullptr) return;
  std::vector<Block> surplus;
  {
    std::lock_guard lock(mutex_);
    usedBytes_ -= granted;
    if (granted > kKeptBytes) {
      surplus.push_back({block, granted});
    } else {
      // Kept, the smallest free blocks going first to make room: larger
      // blocks serve more decodes.
      free_.push_back({block, granted});
      freeBytes_ += granted;
      // Largest first, so the smallest sits at the back: with 10 and 4 MiB free, a returned 6 MiB
      // makes 20, the 4 goes and 16 stays.
      std::sort(free_.begin(), free_.end(), [](const Block& a, const Block& b) { return a.bytes > b.bytes; });
      while (freeBytes_ > kKeptBytes) {
        surplus.push_back(free_.back());
        freeBytes_ -= free_.back().bytes;
        free_.pop_back();
      }
    }
  }
  for (const Block& spare : surplus) unmap(spare.data, spare.bytes);
}

void CoefficientMemory::releaseFree() {
  std::vector<Block> released;
  {
    std::lock_guard lock(mutex_);
    // Emptied under the lock but unmapped after it, so other threads don't wait on the system
    // calls.
    released.swap(free_);
    freeBytes_ = 0;
  }
  for (const Block& block : released) unmap(block.data, block.bytes);
}

std::size_t CoefficientMemory::mappedBytes() const {
  std::lock_guard lock(mutex_);
  return usedBytes_ + freeBytes_;
}

}  // namespace zandel::engine
