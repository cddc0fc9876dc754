// Runs a loop body over 0..count-1 on several threads.
#pragma once

#include <cstddef>
#include <functional>

namespace zandel::engine {

// Calls body(i) for every i, spread over `threads` threads (0: one per
// hardware thread; the caller's thread takes part). Returns when all are done.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body, std::size_t threads = 0);

}  // namespace zandel::engine
