// A string that is not well-formed UTF-8.
#pragma once

#include "wire/engine_wire_error.h"

namespace zandel {

class EngineWireFormatError : public EngineWireError {
 public:
  using EngineWireError::EngineWireError;
};

}  // namespace zandel
