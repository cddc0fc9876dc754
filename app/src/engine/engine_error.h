// A failure the scan stream reports: the engine's message for why the scan
// could not go on.
#pragma once

#include "src/engine/engine_failure.h"

namespace zandel {

class EngineError : public EngineFailure {
 public:
  explicit EngineError(QString message) : EngineFailure("EngineError", std::move(message)) {}
};

}  // namespace zandel
