// A photo named by a call that changes it, as its scan saw it: the engine acts
// only on that version of the file and refuses one that changed since.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace zandel {

struct ScannedPhotoDto {
  std::string path{};  // UTF-8
  // Decimal nanoseconds of the file clock. The application leaves it out: the
  // engine takes it from its own record of the scan.
  std::optional<std::string> modifiedNs{};
  std::optional<std::int64_t> sizeBytes{};

  static constexpr auto fields() {
    return std::tuple{&ScannedPhotoDto::path, &ScannedPhotoDto::modifiedNs, &ScannedPhotoDto::sizeBytes};
  }
  bool operator==(const ScannedPhotoDto&) const = default;
};

}  // namespace zandel
