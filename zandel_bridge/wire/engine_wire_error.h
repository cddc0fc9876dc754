// Base of every failure to read the engine wire format. A failed read leaves
// no partial record behind.
#pragma once

#include <stdexcept>

namespace zandel {

class EngineWireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zandel
