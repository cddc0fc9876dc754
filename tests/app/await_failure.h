// Waits for a task that is expected to fail. QCoro::waitFor never returns
// from a task that throws, so the failure is caught inside a coroutine.
#pragma once

#include <QCoro/QCoroTask>

#include <exception>

namespace zandel::testing {

// The failure of `task`, or null when it succeeded.
template <typename T>
std::exception_ptr waitForFailure(QCoro::Task<T> task) {
  // A task cannot carry an exception_ptr as its value (QCoro keeps one of
  // its own beside it), so it travels in a struct.
  struct Outcome {
    std::exception_ptr failure;
  };
  auto catcher = [](QCoro::Task<T> awaited) -> QCoro::Task<Outcome> {
    try {
      co_await std::move(awaited);
    } catch (...) {
      co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
  };
  return QCoro::waitFor(catcher(std::move(task))).failure;
}

// Whether `task` failed with an exception of type E.
template <typename E, typename T>
bool failsWith(QCoro::Task<T> task) {
  const std::exception_ptr failure = waitForFailure(std::move(task));
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace zandel::testing
