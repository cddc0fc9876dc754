#include "dispatch/engine_runtime.h"

#include "dispatch/handler_table.h"
#include "events/engine_events.h"
#include "photo/image_library.h"

namespace zandel::engine {

EngineRuntime::EngineRuntime() : dispatcher_(poster_, pool_) { registerHandlers(dispatcher_); }

EngineRuntime& EngineRuntime::instance() {
  static EngineRuntime* runtime = [] {
    // Process-wide set-up happens here, before the first worker starts.
    startImageLibrary();
    return new EngineRuntime();
  }();
  return *runtime;
}

void EngineRuntime::shutDown() {
  poster_.shutDown();
  EngineEvents::shutDown();
}

}  // namespace zandel::engine
