// A stream of engine events (the scan). The engine starts when the call is
// dispatched; events arriving before anyone asks are kept, in posting order,
// until `next` takes them.
//
// The stream ends on the engine's end-of-stream reply, on the first failure
// (an error reply, an internal failure or an undecodable message, on the
// stream's port or on the call's own reply port), or when the caller cancels.
// Either way both ports close, so later posts are dropped; cancelling sends
// nothing to the engine. Destroying the last handle cancels.
#pragma once

#include "src/engine/reply_port.h"

#include <QCoro/QCoroTask>
#include <QDebug>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zandel {

template <class T>
class EngineStream {
 public:
  // Decodes one ok message's payload into an event; throwing fails the stream.
  using DecodeEvent = std::function<T(const QByteArray& message)>;
  // Decodes the call's own reply; throws when it reports a failure.
  using CheckDispatchReply = std::function<void(const QByteArray& message)>;

  EngineStream() = default;
  EngineStream(EngineStream&&) noexcept = default;
  EngineStream& operator=(EngineStream&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  EngineStream(const EngineStream&) = delete;
  EngineStream& operator=(const EngineStream&) = delete;
  ~EngineStream() { cancel(); }

  // Sets up the stream's receive port; `decode` turns each message on it into
  // an event, an end, or a failure (by throwing). Call `attachDispatchPort`
  // once the call is dispatched.
  static EngineStream open(std::function<std::optional<T>(const QByteArray&)> decode) {
    EngineStream stream;
    stream.state_ = std::make_shared<State>();
    State* state = stream.state_.get();
    state->decode = std::move(decode);
    state->port = std::make_unique<ReplyPort>(ReplyPort::Use::stream);
    QObject::connect(state->port.get(), &ReplyPort::received, state->port.get(),
                     [state](const QByteArray& message) { state->onMessage(message); });
    return stream;
  }

  std::int64_t portId() const { return state_ ? state_->port->id() : 0; }

  // The call's own reply port: an ok reply is ignored; a failure ends the
  // stream with that failure.
  void attachDispatchPort(std::unique_ptr<ReplyPort> port, CheckDispatchReply check) {
    if (!state_) return;
    State* state = state_.get();
    state->dispatchPort = std::move(port);
    state->checkDispatchReply = std::move(check);
    QObject::connect(state->dispatchPort.get(), &ReplyPort::received, state->dispatchPort.get(),
                     [state](const QByteArray& message) { state->onDispatchReply(message); });
  }

  // Ends the stream with `error` (a failure before anything was dispatched).
  void fail(std::exception_ptr error) {
    if (state_) state_->finish(std::move(error));
  }

  // The next event. Empty once the stream has ended or was cancelled; the
  // failure that ended the stream is thrown by the call that reaches it, after
  // the events that came before it. One caller at a time.
  QCoro::Task<std::optional<T>> next() {
    std::shared_ptr<State> state = state_;  // the frame keeps the state alive
    if (!state) co_return std::nullopt;
    if (state->waiter) throw std::logic_error("EngineStream::next awaited twice at once");
    if (state->events.empty() && !state->ended) co_await Waiter{state.get()};
    if (!state->events.empty()) {
      T event = std::move(state->events.front());
      state->events.pop_front();
      co_return std::optional<T>(std::move(event));
    }
    if (state->error) std::rethrow_exception(std::exchange(state->error, nullptr));
    co_return std::nullopt;
  }

  // Stops listening: no further events are delivered and the engine's later
  // posts are dropped. Nothing is sent to the engine.
  void cancel() {
    if (!state_) return;
    state_->events.clear();
    state_->error = nullptr;
    state_->finish(nullptr);
    if (state_->dispatchPort) state_->dispatchPort->close();
  }

  // Whether the stream has ended (its ports are closed); buffered events may
  // still wait to be taken.
  bool hasEnded() const { return !state_ || state_->ended; }

 private:
  struct State {
    std::function<std::optional<T>(const QByteArray&)> decode;
    CheckDispatchReply checkDispatchReply;
    std::unique_ptr<ReplyPort> port;
    std::unique_ptr<ReplyPort> dispatchPort;
    std::deque<T> events;
    std::exception_ptr error;
    bool ended = false;
    std::coroutine_handle<> waiter;

    void onMessage(const QByteArray& message) {
      if (ended) return;
      try {
        std::optional<T> event = decode(message);
        if (!event) {
          finish(nullptr);
          return;
        }
        events.push_back(std::move(*event));
        wake();
      } catch (...) {
        finish(std::current_exception());
      }
    }

    void onDispatchReply(const QByteArray& message) {
      try {
        checkDispatchReply(message);
      } catch (const std::exception& e) {
        if (!ended) {
          finish(std::current_exception());
        } else {
          qWarning() << "engine stream call failed after its stream ended:" << e.what();
        }
      }
    }

    void finish(std::exception_ptr failure) {
      if (ended) return;
      ended = true;
      error = std::move(failure);
      if (port) port->close();
      wake();
    }

    // Resumes a waiting `next` from the event loop, never inside the caller
    // that delivered or cancelled.
    void wake() {
      if (!waiter || !port) return;
      QMetaObject::invokeMethod(
          port.get(), [handle = std::exchange(waiter, {})] { handle.resume(); }, Qt::QueuedConnection);
    }
  };

  struct Waiter {
    State* state;
    bool await_ready() const noexcept { return !state->events.empty() || state->ended; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
  };

  std::shared_ptr<State> state_;
};

}  // namespace zandel
