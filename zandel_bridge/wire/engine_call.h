// What every engine call declares once, in its header under wire/calls/: its
// function number, its framing, whether a code-1 reply carries its message,
// its argument record (`Arguments`) and its result (`Result`, void for none;
// a stream call also names its `Event`). The application writes the arguments
// and reads the result with the routines below, the engine reads the
// arguments and writes the result with the same ones, so the two sides cannot
// drift apart.
#pragma once

#include "wire/engine_function.h"
#include "wire/wire_codec.h"

#include <tuple>
#include <type_traits>

namespace zandel {

enum class CallFraming {
  asynchronous,  // answered once on a reply port
  synchronous,   // answered at once; blocks the caller
  stream,        // events on a port the arguments name, answered besides on a reply port
};

enum class CallError {
  none,     // a code-1 reply is a fault of the engine
  message,  // a code-1 reply carries the engine's message
};

template <EngineFunction Function, CallError Error = CallError::none, CallFraming Framing = CallFraming::asynchronous>
struct EngineCall {
  static constexpr EngineFunction function = Function;
  static constexpr CallError error = Error;
  static constexpr CallFraming framing = Framing;
};

// The arguments of a call that takes none: no bytes.
struct NoArguments {
  static constexpr auto fields() { return std::tuple<>(); }
  bool operator==(const NoArguments&) const = default;
};

template <class Call>
void writeArguments(EngineWireWriter& writer, const typename Call::Arguments& arguments) {
  writeWire(writer, arguments);
}

template <class Call>
typename Call::Arguments readArguments(EngineWireReader& reader) {
  return readWire<typename Call::Arguments>(reader);
}

template <class Call>
requires(!std::is_void_v<typename Call::Result>) void writeResult(EngineWireWriter& writer,
                                                                  const typename Call::Result& result) {
  writeWire(writer, result);
}

template <class Call>
typename Call::Result readResult(EngineWireReader& reader) {
  if constexpr (!std::is_void_v<typename Call::Result>) return readWire<typename Call::Result>(reader);
}

}  // namespace zandel
