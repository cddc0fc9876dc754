// A value or the message that says why there is none. The trash reports its
// failures as text because that text is what reaches the application.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zandel::engine::trash {

struct Done {};

template <typename T>
class Fallible {
 public:
  Fallible(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Fallible failure(std::string message) {
    Fallible result;
    result.error_ = std::move(message);
    return result;
  }

  bool ok() const { return value_.has_value(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  // By value from a temporary, so `for (auto& x : f().value())` does not dangle.
  T value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  Fallible() = default;
  std::optional<T> value_;
  std::string error_;
};

}  // namespace zandel::engine::trash
