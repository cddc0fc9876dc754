// Blocking work (file-system calls, decoding) run on a worker thread and
// awaited on the UI thread, and waits with a time limit.
#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace zandel {

// Runs `work` on `pool` and gives its result; a failure comes back as the
// exception the work threw (QtConcurrent alone would wrap it).
//
// GCC 12 destroys a lambda twice when it is written inside a co_await
// expression. Start the task in a statement of its own and await it after:
//   auto task = onWorkerThread([path] { ... });
//   co_return co_await std::move(task);
template <typename Work>
auto onWorkerThread(Work work, QThreadPool* pool = QThreadPool::globalInstance())
    -> QCoro::Task<std::invoke_result_t<Work>> {
  using Result = std::invoke_result_t<Work>;
  if constexpr (std::is_void_v<Result>) {
    QFuture<std::exception_ptr> done = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
      try {
        work();
        return std::exception_ptr();
      } catch (...) {
        return std::current_exception();
      }
    });
    const std::exception_ptr error = co_await done;
    if (error) std::rethrow_exception(error);
  } else {
    struct Outcome {
      std::optional<Result> value;
      std::exception_ptr error;
    };
    QFuture<Outcome> done = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
      Outcome result;
      try {
        result.value.emplace(work());
      } catch (...) {
        result.error = std::current_exception();
      }
      return result;
    });
    Outcome outcome = co_await done;
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
  }
}

namespace detail {

template <typename T>
struct RaceState {
  std::optional<T> value;
  std::exception_ptr error;
  bool finished = false;
  bool resumed = false;
  std::coroutine_handle<> waiter;

  void resumeOnce() {
    if (waiter && !resumed) {
      resumed = true;
      waiter.resume();
    }
  }
};

template <typename T>
QCoro::Task<> finishRace(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state) {
  try {
    state->value.emplace(co_await std::move(task));
  } catch (...) {
    state->error = std::current_exception();
  }
  state->finished = true;
  state->resumeOnce();
}

template <typename T>
struct RaceAwaiter {
  std::shared_ptr<RaceState<T>> state;
  std::chrono::milliseconds limit;

  bool await_ready() const noexcept { return state->finished; }
  void await_suspend(std::coroutine_handle<> waiter) {
    state->waiter = waiter;
    QTimer::singleShot(limit, QCoreApplication::instance(), [state = state] { state->resumeOnce(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

// Waits at most `limit` for `task`. Absent when the time ran out first: the
// task is left to finish on its own and its late result is dropped. A failure
// of the task within the limit is raised here.
template <typename T>
QCoro::Task<std::optional<T>> awaitWithin(QCoro::Task<T> task, std::chrono::milliseconds limit) {
  auto state = std::make_shared<detail::RaceState<T>>();
  detail::finishRace(std::move(task), state);
  // A named awaiter: GCC 12 destroys a braced temporary in a co_await twice.
  detail::RaceAwaiter<T> deadline{state, limit};
  co_await deadline;
  if (!state->finished) co_return std::nullopt;
  if (state->error) std::rethrow_exception(state->error);
  co_return std::move(state->value);
}

}  // namespace zandel
