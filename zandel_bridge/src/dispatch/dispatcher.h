// Runs engine calls by function number and answers each reply port once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>
#include <unordered_map>

#include "dispatch/host_poster.h"
#include "dispatch/reply.h"
#include "dispatch/thread_pool.h"
#include "wire/engine_call.h"

namespace zandel::engine {

// What a handler may use besides its argument bytes.
struct CallContext {
  // Posts to other ports than the call's reply port (the scan's event stream).
  HostPoster& poster;
};

// A call's handler: reads its argument bytes and returns the payload of the ok
// reply (empty for a call without result). It throws DeclaredError for a code-1
// reply; any other exception becomes a code-3 reply with its message.
using Handler = std::function<Bytes(std::span<const std::uint8_t> arguments, CallContext& context)>;

// A handler of one declared call: takes its argument record and returns its
// result, which the dispatcher reads and writes with the call's own records.
template <class Call>
using CallHandler =
    std::function<typename Call::Result(const typename Call::Arguments& arguments, CallContext& context)>;

class Dispatcher {
 public:
  Dispatcher(HostPoster& poster, ThreadPool& pool);

  // Registers (or replaces) the handler of a function.
  void add(EngineFunction function, Handler handler);

  // Registers the handler of a declared call.
  template <class Call>
  void add(CallHandler<Call> handler) {
    add(Call::function, [handler = std::move(handler)](std::span<const std::uint8_t> arguments, CallContext& context) {
      return answer<Call>(handler, arguments, context);
    });
  }

  // Registers the handler of a declared call that answers `fallback` to any
  // failure, unreadable arguments included.
  template <class Call>
  void addAnsweringFailuresWith(CallHandler<Call> handler, typename Call::Result fallback) {
    add(Call::function,
        [handler = std::move(handler), fallback](std::span<const std::uint8_t> arguments, CallContext& context) {
          try {
            return answer<Call>(handler, arguments, context);
          } catch (...) {
            EngineWireWriter writer;
            writeResult<Call>(writer, fallback);
            return writer.bytes();
          }
        });
  }

  // Runs the call on the pool and posts its one reply to `replyPort`.
  void dispatchAsync(std::int32_t function, std::int64_t replyPort, Bytes arguments);

  // Runs the call on the caller's thread and returns its reply message.
  Bytes dispatchSync(std::int32_t function, Bytes arguments);

  // The reply message of one call; never throws.
  Bytes run(std::int32_t function, std::span<const std::uint8_t> arguments);

 private:
  template <class Call>
  static Bytes answer(const CallHandler<Call>& handler, std::span<const std::uint8_t> bytes, CallContext& context) {
    EngineWireReader reader(bytes.data(), bytes.size());
    const typename Call::Arguments arguments = readArguments<Call>(reader);
    if constexpr (std::is_void_v<typename Call::Result>) {
      handler(arguments, context);
      return {};
    } else {
      EngineWireWriter writer;
      writeResult<Call>(writer, handler(arguments, context));
      return writer.bytes();
    }
  }

  HostPoster& poster_;
  ThreadPool& pool_;
  std::unordered_map<std::int32_t, Handler> handlers_;
};

}  // namespace zandel::engine
