// Waits for a task in a nested event loop and hands back its result or
// rethrows its failure. QCoro::waitFor of QCoro 0.8 never returns when the
// task fails, so tests that expect a failure use this.
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace zandel::testing {
namespace detail {

template <class T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done,
                       QEventLoop* loop) {
  try {
    result->emplace(co_await std::move(task));
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

inline QCoro::Task<> runToEnd(QCoro::Task<> task, std::exception_ptr* error, bool* done, QEventLoop* loop) {
  try {
    co_await std::move(task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

}  // namespace detail

template <class T>
T waitForTask(QCoro::Task<T> task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  if constexpr (std::is_void_v<T>) {
    detail::runToEnd(std::move(task), &error, &done, &loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    detail::runToEnd(std::move(task), &result, &error, &done, &loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

}  // namespace zandel::testing
