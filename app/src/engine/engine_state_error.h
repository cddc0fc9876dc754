// The engine bridge used out of order: initialised twice, called before it
// was initialised, or a library built for another application.
#pragma once

#include <stdexcept>

namespace zandel {

class EngineStateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace zandel
