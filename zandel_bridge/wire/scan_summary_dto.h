// The result of one scan.
#pragma once

#include "wire/decode_error_detail_dto.h"
#include "wire/group_dto.h"
#include "wire/photo_dto.h"
#include "wire/wire_hash.h"
#include "wire/wire_list.h"

#include <cstdint>

namespace zandel {

struct ScanSummaryDto {
  std::int64_t totalPhotos = 0;
  // This list and the others below may be null; the writer then sends a zero count.
  WireList<GroupDto> groups{};
  WireList<PhotoDto> screenshots{};
  WireList<PhotoDto> unusable{};
  WireList<PhotoDto> ungrouped{};
  // Held separately from decodeErrorDetails, and nothing here keeps this number equal to that
  // list's length.
  std::int64_t decodeErrors = 0;
  WireList<DecodeErrorDetailDto> decodeErrorDetails{};
  std::int64_t heicCodecMissing = 0;
  std::int64_t rawSkipped = 0;
  std::int64_t previouslyKeptExcluded = 0;
  std::int64_t dehydratedSkipped = 0;
  std::int64_t dehydratedSkippedBytes = 0;
  double elapsedSeconds = 0;

  // elapsedSeconds takes part, so two scans with the same findings but different run times compare
  // unequal.
  bool operator==(const ScanSummaryDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::ScanSummaryDto> {
  // Covers the same fields as the comparison, so a field added to the struct has to be added here
  // by hand.
  std::size_t operator()(const zandel::ScanSummaryDto& s) const {
    return zandel::wire_hash::combined(s.totalPhotos, s.groups, s.screenshots, s.unusable, s.ungrouped, s.decodeErrors,
                                       s.decodeErrorDetails, s.heicCodecMissing, s.rawSkipped, s.previouslyKeptExcluded,
                                       s.dehydratedSkipped, s.dehydratedSkippedBytes, s.elapsedSeconds);
  }
};
