/*
 * Starts a fixed set of detached threads on first use, which take queued work in order of arrival.
 */
#include "photo/whole_image_threads.h"

#include <thread>

namespace zandel::engine {

WholeImageThreads& WholeImageThreads::instance() {
  // Never destroyed: its threads wait for work until the process ends.
  static WholeImageThreads* threads = new WholeImageThreads();
  return *threads;
}

WholeImageThreads::WholeImageThreads() {
  for (int i = 0; i < kThreads; ++i) {
    std::thread([this] {
      // Lets run() call nested work directly; queued instead, it could wait forever once all these
      // threads were waiting.
      current_ = true;
      while (true) {
        std::function<void()> work;
        {
          std::unique_lock lock(mutex_);
          wake_.wait(lock, [this] { return !queue_.empty(); });
          work = std::move(queue_.front());
          queue_.pop_front();
        }
        // Runs unlocked, so other threads can queue and take work meanwhile.
        work();
      }
    }).detach();
  }
}

thread_local bool WholeImageThreads::current_ = false;

}  // namespace zandel::engine
