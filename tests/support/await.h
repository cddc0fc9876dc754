// Blocking wait for a task in tests. Unlike QCoro::waitFor, a failure of the
// task is rethrown here instead of leaving the wait hanging.
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace zandel::testing {

template <typename T>
T await(QCoro::Task<T> task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
  auto run = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        result.emplace(co_await std::move(task));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto runner = run();
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace zandel::testing

namespace zandel::testing {

// The failure of `task`, or null when it succeeded.
template <typename T>
std::exception_ptr waitForFailure(QCoro::Task<T> task) {
  try {
    await(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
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
