// The first byte of every reply message.
#pragma once

#include <cstdint>

namespace zandel {

enum class ReplyCode : std::uint8_t {
  ok = 0,             // payload: the call's result
  declaredError = 1,  // payload: the call's error value (a string where declared)
  streamClosed = 2,   // no payload; ends a stream
  panic = 3,          // payload: the failure message as a string
};

}  // namespace zandel
