// An entry point the engine library does not export.
#pragma once

#include <stdexcept>

namespace zandel {

class EngineEntryPointError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace zandel
