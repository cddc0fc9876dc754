// An internal failure of the engine during any call, or a synchronous call
// that could not be dispatched.
#pragma once

#include "src/engine/engine_failure.h"

namespace zandel {

class EnginePanic : public EngineFailure {
 public:
  explicit EnginePanic(QString message) : EngineFailure("EnginePanic", std::move(message)) {}
};

}  // namespace zandel
