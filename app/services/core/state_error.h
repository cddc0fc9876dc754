// An operation asked for in a state that does not allow it.
#pragma once

#include <stdexcept>

namespace zandel {

class StateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace zandel
