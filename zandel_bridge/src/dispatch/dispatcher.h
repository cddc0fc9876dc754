// Runs engine calls by function number and answers each reply port once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>

#include "dispatch/host_poster.h"
#include "dispatch/reply.h"
#include "dispatch/thread_pool.h"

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

class Dispatcher {
 public:
  Dispatcher(HostPoster& poster, ThreadPool& pool);

  // Registers (or replaces) the handler of a function number.
  void add(std::int32_t function, Handler handler);

  // Runs the call on the pool and posts its one reply to `replyPort`.
  void dispatchAsync(std::int32_t function, std::int64_t replyPort, Bytes arguments);

  // Runs the call on the caller's thread and returns its reply message.
  Bytes dispatchSync(std::int32_t function, Bytes arguments);

  // The reply message of one call; never throws.
  Bytes run(std::int32_t function, std::span<const std::uint8_t> arguments);

 private:
  HostPoster& poster_;
  ThreadPool& pool_;
  std::unordered_map<std::int32_t, Handler> handlers_;
};

}  // namespace zandel::engine
