/*
 * Workers share one queue: submit() adds a task under the mutex and wakes one worker, which runs
 * it outside the lock. Stopping refuses new tasks, then waits for the workers.
 */
#include "dispatch/thread_pool.h"

#include <algorithm>

namespace zandel::engine {

// The standard library may report 0 when the hardware count is unknown; that also gives two.
std::size_t ThreadPool::defaultSize() { return std::max<std::size_t>(2, std::thread::hardware_concurrency()); }

ThreadPool::ThreadPool(std::size_t threads) {
  if (threads == 0) threads = defaultSize();
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() { stop(); }

bool ThreadPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void ThreadPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void ThreadPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Testing the queue and not the flag lets tasks still queued at stop() run first.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // An exception leaving a task would end the process, so tasks handle their own.
    task();
  }
}

}  // namespace zandel::engine
