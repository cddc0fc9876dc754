// Hash helpers that agree with the records' equality: numerically equal
// doubles (0.0 and -0.0) hash alike, lists hash by identity.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zandel::wire_hash {

inline std::size_t of(double value) { return std::hash<double>{}(value == 0.0 ? 0.0 : value); }

template <class T>
std::size_t of(const T& value) {
  return std::hash<T>{}(value);
}

template <class T>
std::size_t of(const std::optional<T>& value) {
  return value ? of(*value) : 0x9e3779b9u;
}

template <class T>
std::size_t of(const std::shared_ptr<const std::vector<T>>& list) {
  return std::hash<const void*>{}(list.get());
}

inline void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

template <class... Fields>
std::size_t combined(const Fields&... fields) {
  std::size_t seed = 0;
  (combine(seed, of(fields)), ...);
  return seed;
}

}  // namespace zandel::wire_hash
