// Too few bytes for the declared fields, a negative or oversized count or
// length, or an enumeration position out of range.
#pragma once

#include "wire/engine_wire_error.h"

namespace zandel {

class EngineWireRangeError : public EngineWireError {
 public:
  using EngineWireError::EngineWireError;
};

}  // namespace zandel
