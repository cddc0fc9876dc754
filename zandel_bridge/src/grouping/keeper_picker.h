// Chooses the photos of a group that the engine suggests keeping.
#pragma once

#include <cstdint>
#include <vector>

#include "grouping/grouping_photo.h"
#include "grouping/photo_grouper.h"

namespace zandel::engine {

enum class RawJpegRule { preferRaw, preferJpg, noPreference, keepBoth };

struct KeepCounts {
  std::int64_t small = 1;   // groups of 2 to 4 photos
  std::int64_t medium = 2;  // 5 to 9
  std::int64_t large = 3;   // 10 or more
};

// How good a photo is as a keeper (0..1): sharper and larger is better.
double keeperQuality(const GroupingPhoto& photo);

// The members (indexes into `photos`) suggested as keepers. An exact group
// keeps one copy. Photos outside lower-priority roots come first; then sharper,
// larger photos; further keepers are as different from the kept ones as
// possible. The RAW and JPEG of one shot count as one choice, and the rule
// says which of them (or both) is kept. Counts below 1 count as 1.
std::vector<std::size_t> pickKeepers(const std::vector<GroupingPhoto>& photos, const FoundGroup& group,
                                     const KeepCounts& counts, RawJpegRule rule);

}  // namespace zandel::engine
