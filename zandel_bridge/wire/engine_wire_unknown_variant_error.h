// A tagged union with a tag this side does not know. Its message is empty.
#pragma once

#include "wire/engine_wire_error.h"

#include <string>

namespace zandel {

class EngineWireUnknownVariantError : public EngineWireError {
 public:
  EngineWireUnknownVariantError() : EngineWireError(std::string()) {}
};

}  // namespace zandel
