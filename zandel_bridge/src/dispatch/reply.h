// Reply messages as the engine posts them: one code byte, then the payload in
// the engine wire format.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "wire/reply_code.h"

namespace zandel::engine {

using Bytes = std::vector<std::uint8_t>;

using zandel::ReplyCode;

// A reply message: the code followed by an already encoded payload.
Bytes makeReply(ReplyCode code, std::span<const std::uint8_t> payload = {});

// A reply whose payload is one wire string (declared errors, panics). The text
// is made valid UTF-8 first.
Bytes makeTextReply(ReplyCode code, std::string_view text);

// Thrown by a handler of a call that declares a string error: the dispatcher
// answers with code 1 and this message.
class DeclaredError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zandel::engine
