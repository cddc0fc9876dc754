// Failures of reading the engine wire format. Each carries what went wrong;
// none leaves a partly read record behind.
#pragma once

#include <stdexcept>
#include <string>

namespace zandel {

// Base of every decoding failure.
class EngineWireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Too few bytes for the declared fields, a negative or oversized count or
// length, or an enumeration position out of range.
class EngineWireRangeError : public EngineWireError {
 public:
  using EngineWireError::EngineWireError;
};

// A string that is not well-formed UTF-8.
class EngineWireFormatError : public EngineWireError {
 public:
  using EngineWireError::EngineWireError;
};

// A tagged union with a tag this side does not know. Its message is empty.
class EngineWireUnknownVariantError : public EngineWireError {
 public:
  EngineWireUnknownVariantError() : EngineWireError(std::string()) {}
};

}  // namespace zandel
