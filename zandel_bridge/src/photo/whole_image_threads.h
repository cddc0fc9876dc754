// Decoders that need the whole image in memory (HEIF, ImageMagick, RAW
// previews) run on a few threads of their own. A few at a time keep a scan's
// memory bounded whatever the number of workers, and their large blocks stay
// in those threads' heaps instead of spreading over every worker's.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <utility>

namespace zandel::engine {

class WholeImageThreads {
 public:
  static constexpr int kThreads = 4;

  static WholeImageThreads& instance();

  template <class Work>
  auto run(Work&& work) -> decltype(work()) {
    if (current_) return work();
    std::packaged_task<decltype(work())()> task(std::forward<Work>(work));
    auto result = task.get_future();
    {
      std::lock_guard lock(mutex_);
      queue_.emplace_back([&task] { task(); });
    }
    wake_.notify_one();
    return result.get();
  }

 private:
  WholeImageThreads();

  static thread_local bool current_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace zandel::engine
