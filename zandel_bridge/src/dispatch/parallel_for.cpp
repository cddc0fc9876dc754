/*
 * Hands out loop indexes through one atomic counter, so a thread with quick items takes more of
 * them, and rethrows the first exception on the caller's thread once all helpers have joined.
 */
#include "dispatch/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "dispatch/thread_pool.h"

namespace zandel::engine {

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body, std::size_t threads) {
  if (count == 0) return;
  if (threads == 0) threads = ThreadPool::defaultSize();
  // Three items with eight threads allowed start two helpers beside the caller.
  threads = std::min(threads, count);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        body(i);
      } catch (...) {
        std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
        // No further index is handed out after a failure; bodies already running still finish.
        next.store(count);
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (auto& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zandel::engine
