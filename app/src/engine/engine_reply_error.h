// A reply the call did not expect: an error value for a call that declares
// none, a reply code this side does not know, or the end of a stream where no
// stream runs.
#pragma once

#include <stdexcept>

namespace zandel {

class EngineReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zandel
