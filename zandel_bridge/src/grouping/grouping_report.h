// The outcome of grouping, in the shape the engine reports it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grouping/grouping_photo.h"
#include "grouping/keeper_picker.h"
#include "grouping/visual_limits.h"
#include "wire/blur_threshold.h"

namespace zandel::engine {

struct PhotoReport {
  std::int64_t id = 0;
  std::string path;  // valid UTF-8
  std::int64_t sizeBytes = 0;
  // On the blur threshold's scale (grouping/sharpness.h): what the wire
  // reports as the photo's blurVariance and the blur flag compares.
  double sharpness = 0;
  bool unusable = false;
  bool isScreenshot = false;
  double secondaryScore = 0;  // keeper quality, 0..1
  bool suggestedKeep = false;
  std::optional<std::int64_t> takenAt;
  std::optional<std::string> thumbnailPath;
  std::optional<std::string> decision;
};

struct GroupReport {
  std::int64_t id = 0;
  bool exact = false;
  bool burst = false;
  std::vector<PhotoReport> photos;
  double similarity = 1.0;
};

struct GroupingReport {
  std::vector<GroupReport> groups;
  std::vector<PhotoReport> screenshots;
  std::vector<PhotoReport> unusable;
  std::vector<PhotoReport> ungrouped;
};

struct GroupingSettings {
  VisualLimits limits;
  double blurThreshold = kDefaultBlurThreshold;
  bool acrossRoots = true;
  KeepCounts keepCounts;
  RawJpegRule rawJpegRule = RawJpegRule::preferRaw;
};

// Classifies and groups the photos: exact copies, and similar shots among
// every distinct content, where an exact-copy set takes part through one
// photo and, when it matches, folds whole into the similar group; an
// exact-copy set that matches nothing stays an exact group. Screenshots group
// only with copies of the same screen, and a grouped screenshot is listed with
// the screenshots too. What is left goes to the screenshot, unusable or
// ungrouped list. The `screenshot`, `sharpness` and `unusable` fields of the
// photos are set here: copies of one screen share one screenshot verdict, and
// a photo's sharpness is judged against its sharpest copy.
GroupingReport groupPhotos(std::vector<GroupingPhoto>& photos, const GroupingSettings& settings);

}  // namespace zandel::engine
