#include "memory_policy.h"

#include <cstddef>  // defines __GLIBC__ where it applies

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zandel::runner {

// glibc keeps what a thread freed in that thread's heap (up to eight heaps
// per core), and for blocks of a few megabytes it raises its threshold for
// mapping them apart to the largest such block freed so far, so those blocks
// too stay in the heaps for good once freed; a scan's decoders and the image
// loader's workers each leave such a heap behind. Blocks of 4 MiB and more
// are mapped apart here (unmapped when freed) and a trim after a scan hands
// back what the heaps keep. Measured over a session with a 20,000-photo
// library (bench/README.md): capping the number of heaps kept memory a little
// lower but slowed the engine's decoders by a third; mimalloc and jemalloc
// (Debian's) did no better than this.
void applyMemoryPolicy() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void returnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

const char* memoryPolicyName() {
#ifdef __GLIBC__
  return "blocks of 4 MiB and more mapped apart, heaps trimmed after a scan";
#else
  return "the system's heap";
#endif
}

}  // namespace zandel::runner
