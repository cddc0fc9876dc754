// How a scan or regrouping runs: the grouping limits, which files take part
// and how many photos to suggest keeping. Built by the application's settings.
#pragma once

#include "wire/file_type_set.h"
#include "wire/raw_jpg_preference_dto.h"
#include "wire/wire_hash.h"

#include <cstdint>

namespace zandel {

struct ScanOptionsDto {
  double blurVarianceThreshold = 0;
  double tightVisualThreshold = 0;
  double looseVisualThreshold = 0;
  double moderateVisualThreshold = 0;
  double nearDuplicateVisualThreshold = 0;
  bool includeSubfolders = false;
  bool compareAcrossFolders = false;
  FileTypeSet fileTypes{};
  std::int64_t keepCountSmall = 0;   // groups of 2 to 4 photos
  std::int64_t keepCountMedium = 0;  // 5 to 9
  std::int64_t keepCountLarge = 0;   // 10 or more
  bool showPreviouslyKeptPhotos = false;
  RawJpgPreferenceDto rawJpgPreference = RawJpgPreferenceDto::preferRaw;
  bool forceHydrateCloudFiles = false;

  bool operator==(const ScanOptionsDto&) const = default;
};

}  // namespace zandel

template <>
struct std::hash<zandel::ScanOptionsDto> {
  std::size_t operator()(const zandel::ScanOptionsDto& o) const {
    return zandel::wire_hash::combined(
        o.blurVarianceThreshold, o.tightVisualThreshold, o.looseVisualThreshold, o.moderateVisualThreshold,
        o.nearDuplicateVisualThreshold, o.includeSubfolders, o.compareAcrossFolders, o.fileTypes, o.keepCountSmall,
        o.keepCountMedium, o.keepCountLarge, o.showPreviouslyKeptPhotos, o.rawJpgPreference, o.forceHydrateCloudFiles);
  }
};
