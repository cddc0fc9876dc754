// The image loader's threads. Tasks run first in, first out, images coming
// on screen before background ones, and background tasks never take every
// thread, so an image that comes on screen finds one free. Closing drops the
// tasks not yet started and gives the running ones a short grace: a decode
// ends within it, and the process may be about to exit, whose teardown would
// pull the image libraries from under a decode still running. A task still
// running after it (perhaps blocked in a read of a stuck drive) finishes on
// its own and keeps only its thread and what it holds.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zandel {

class DecodeWorkers {
 public:
  enum class Lane { shown, background };

  explicit DecodeWorkers(int threads);
  ~DecodeWorkers();  // closes
  DecodeWorkers(const DecodeWorkers&) = delete;
  DecodeWorkers& operator=(const DecodeWorkers&) = delete;

  static constexpr std::chrono::milliseconds kQuitGrace{2000};

  void post(Lane lane, std::function<void()> task);
  // Drops the waiting tasks and lets the threads end; returns once no task
  // runs, or after `kQuitGrace` at the latest.
  void close();
  // Waits until no task is waiting or running (tests and benchmarks).
  void waitForIdle();

  int maxThreads() const;

 private:
  struct Shared;
  static void runThread(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};

}  // namespace zandel
