// The engine's process-wide runtime behind the exported entry points: the host
// poster, the worker pool and the dispatcher with every handler registered.
#pragma once

#include <memory>

#include "dispatch/dispatcher.h"
#include "dispatch/host_poster.h"
#include "dispatch/thread_pool.h"

namespace zandel::engine {

class EngineRuntime {
 public:
  EngineRuntime();
  EngineRuntime(const EngineRuntime&) = delete;
  EngineRuntime& operator=(const EngineRuntime&) = delete;

  // The one runtime of the process, created at first use and never destroyed:
  // joining workers from a static destructor could hang the host's exit.
  static EngineRuntime& instance();

  HostPoster& poster() { return poster_; }
  Dispatcher& dispatcher() { return dispatcher_; }

  // The host's shutdown: nothing is posted afterwards; running work notices
  // through failed posts and stops.
  void shutDown();

 private:
  HostPoster poster_;
  ThreadPool pool_;
  Dispatcher dispatcher_;
};

}  // namespace zandel::engine
