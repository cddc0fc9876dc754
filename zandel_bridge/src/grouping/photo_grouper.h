// Groups photos: exact copies by content hash, similar shots and copies by
// their measures.
#pragma once

#include <cstddef>
#include <vector>

#include "grouping/grouping_photo.h"
#include "grouping/visual_limits.h"

namespace zandel::engine {

struct FoundGroup {
  std::vector<std::size_t> members;  // indexes into the photos
  bool exact = false;
  bool burst = false;
  double similarity = 1.0;  // mean visual similarity of member pairs
};

// Photos with equal content hashes (and sizes). With `acrossRoots` false, only
// photos of one root group together.
std::vector<FoundGroup> findExactGroups(const std::vector<GroupingPhoto>& photos, bool acrossRoots);

// Similar groups among the photos at `candidates` (indexes), see VisualLimits.
std::vector<FoundGroup> findSimilarGroups(const std::vector<GroupingPhoto>& photos,
                                          const std::vector<std::size_t>& candidates, const VisualLimits& limits,
                                          bool acrossRoots);

// Whether two photos are the RAW and the JPEG (or HEIC) of one shot.
bool isRawJpegPair(const GroupingPhoto& a, const GroupingPhoto& b);

// Every two photos of a similar group are shots of one scene by the loose
// limits, with the moderate similarity eased by this much: a burst's first and
// last frames may drift a little further apart than neighbours, but unrelated
// photos never chain into one group.
inline constexpr double kCoherenceSlack = 0.08;

// Consecutive capture times of a burst lie at most this far apart.
inline constexpr std::int64_t kBurstGapSeconds = 2;

}  // namespace zandel::engine
