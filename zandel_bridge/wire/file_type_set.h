// Which photo file types a scan takes in: the one switch per type that the
// settings, the scan options and the engine's scan request all carry.
#pragma once

#include "wire/file_type.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace zandel {

class FileTypeSet {
 public:
  constexpr FileTypeSet() = default;
  constexpr FileTypeSet(std::initializer_list<FileType> types) {
    for (FileType type : types) bits_ |= bit(type);
  }
  static constexpr FileTypeSet all() {
    FileTypeSet set;
    for (FileType type : kFileTypes) set.bits_ |= bit(type);
    return set;
  }

  constexpr bool contains(FileType type) const { return (bits_ & bit(type)) != 0; }
  // This set with `type` in it or left out.
  constexpr FileTypeSet with(FileType type, bool included) const {
    FileTypeSet set = *this;
    set.bits_ = included ? bits_ | bit(type) : bits_ & ~bit(type);
    return set;
  }
  constexpr bool containsAll() const { return *this == all(); }

  bool operator==(const FileTypeSet&) const = default;

  std::uint8_t bits() const { return bits_; }

 private:
  static constexpr std::uint8_t bit(FileType type) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(type));
  }

  std::uint8_t bits_ = 0;
};

}  // namespace zandel

template <>
struct std::hash<zandel::FileTypeSet> {
  std::size_t operator()(const zandel::FileTypeSet& set) const { return std::hash<std::uint8_t>{}(set.bits()); }
};
