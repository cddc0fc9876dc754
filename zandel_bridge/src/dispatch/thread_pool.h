// A fixed set of worker threads that runs the engine's calls.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zandel::engine {

class ThreadPool {
 public:
  // Zero threads means one per hardware thread.
  explicit ThreadPool(std::size_t threads = 0);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues the task; false when the pool has stopped (the task is not run).
  bool submit(std::function<void()> task);

  // Runs the queued tasks to their end, then joins the workers.
  void stop();

  std::size_t size() const { return workers_.size(); }

  // One per hardware thread, at least two.
  static std::size_t defaultSize();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace zandel::engine
