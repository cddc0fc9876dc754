// One photo as the engine reports it.
#pragma once

#include "wire/wire_hash.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zandel {

struct PhotoDto {
  std::int64_t id = 0;  // the engine's id; the key of stored decisions
  std::string path{};
  std::int64_t sizeBytes = 0;
  double blurVariance = 0;  // sharpness measure
  bool unusable = false;
  bool isScreenshot = false;
  double secondaryScore = 0;
  bool suggestedKeep = false;
  std::optional<std::int64_t> takenAt{};  // seconds since the Unix epoch
  std::optional<std::string> thumbnailPath{};
  std::optional<std::string> decision{};  // "keep", "delete" or absent

  bool operator==(const PhotoDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::PhotoDto> {
  std::size_t operator()(const zandel::PhotoDto& p) const {
    return zandel::wire_hash::combined(p.id, p.path, p.sizeBytes, p.blurVariance, p.unusable, p.isScreenshot,
                                       p.secondaryScore, p.suggestedKeep, p.takenAt, p.thumbnailPath, p.decision);
  }
};
