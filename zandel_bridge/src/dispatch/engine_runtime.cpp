#include "dispatch/engine_runtime.h"

#include "dispatch/handler_table.h"

namespace zandel::engine {

EngineRuntime::EngineRuntime() : dispatcher_(poster_, pool_) { registerHandlers(dispatcher_); }

EngineRuntime& EngineRuntime::instance() {
  static EngineRuntime* runtime = new EngineRuntime();
  return *runtime;
}

}  // namespace zandel::engine
