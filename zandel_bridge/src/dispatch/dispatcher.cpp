/*
 * Finds a handler by function number and turns its result or exception into one reply message.
 * Asynchronous calls run on the pool and post that message; synchronous ones return it to the
 * caller. The handler table has no lock, so registration must be finished before calls arrive.
 */
#include "dispatch/dispatcher.h"

#include <exception>
#include <string>

namespace zandel::engine {

Dispatcher::Dispatcher(HostPoster& poster, ThreadPool& pool) : poster_(poster), pool_(pool) {}

void Dispatcher::add(EngineFunction function, Handler handler) {
  handlers_[static_cast<std::int32_t>(function)] = std::move(handler);
}

Bytes Dispatcher::run(std::int32_t function, std::span<const std::uint8_t> arguments) {
  try {
    const auto found = handlers_.find(function);
    if (found == handlers_.end()) {
      return makeTextReply(ReplyCode::panic, "Unknown engine function " + std::to_string(function));
    }
    CallContext context{poster_};
    const Bytes payload = found->second(arguments, context);
    return makeReply(ReplyCode::ok, payload);
  } catch (const DeclaredError& error) {
    // This catch must come before the one for std::exception, the base class, or declared errors
    // would go out as panics.
    return makeTextReply(ReplyCode::declaredError, error.what());
  } catch (const std::exception& error) {
    return makeTextReply(ReplyCode::panic, error.what());
  } catch (...) {
    return makeTextReply(ReplyCode::panic, "Unknown engine failure");
  }
}

void Dispatcher::dispatchAsync(std::int32_t function, std::int64_t replyPort, Bytes arguments) {
  // The task owns the argument bytes, so the span that run() passes on stays valid for the whole
  // call.
  auto task = [this, function, replyPort, arguments = std::move(arguments)] {
    poster_.post(replyPort, run(function, arguments));
  };
  bool queued = false;
  try {
    queued = pool_.submit(std::move(task));
  } catch (...) {
    queued = false;
  }
  // A task that was refused or could not be queued will never run, so its reply is posted from
  // here.
  if (!queued) poster_.post(replyPort, makeTextReply(ReplyCode::panic, "The engine is shutting down"));
}

Bytes Dispatcher::dispatchSync(std::int32_t function, Bytes arguments) { return run(function, arguments); }

}  // namespace zandel::engine
