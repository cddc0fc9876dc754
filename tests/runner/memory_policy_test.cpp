#include "memory_policy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

#ifdef __GLIBC__
// Blocks mapped apart from the heap, as the C library counts them.
std::size_t mappedBlocks() { return mallinfo2().hblks; }

// Left to itself, glibc raises its threshold for mapping a block apart to the
// size of each such block freed, so later blocks of a few megabytes stay in
// the heap for good. Under the program's policy they are mapped apart (and
// unmapped when freed) however large a block freed before.
TEST(MemoryPolicyTest, BlocksOfSomeMegabytesStayMappedApartAfterALargerOneWasFreed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer brings its own allocator";
#endif
  zandel::runner::applyMemoryPolicy();
  void* large = std::malloc(20 << 20);
  ASSERT_NE(large, nullptr);
  std::free(large);
  const std::size_t before = mappedBlocks();
  void* block = std::malloc(6 << 20);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(mappedBlocks(), before + 1);
  std::free(block);
  EXPECT_EQ(mappedBlocks(), before);
  zandel::runner::returnFreedMemory();
}
#endif

}  // namespace
