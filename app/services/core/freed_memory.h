// Memory the C library keeps after it was freed (its per-thread heaps, grown
// by the engine's decoders during a scan) goes back to the system the way the
// host program chooses: it installs its way once, and the application asks for
// it when a large piece of work has ended.
#pragma once

#include <functional>

namespace zandel {

void setFreedMemoryReturner(std::function<void()> returner);

// Gives freed memory back through the host's way, on a worker thread (it may
// take a while on a large heap); nothing when the host installed none.
void returnFreedMemory();

}  // namespace zandel
