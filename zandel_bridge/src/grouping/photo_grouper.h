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

// Photos that similar matching compares as one, because their measures are
// identical: the copies of one content, and files that differ only in bytes
// besides the picture. `members` index the photos; the first is the one
// compared. `contents` counts the distinct file contents among them.
struct Look {
  std::vector<std::size_t> members;
  std::size_t contents = 1;
};

// One look per photo, for photos known to have no copies.
std::vector<Look> singleLooks(const std::vector<std::size_t>& photos);

// Similar groups among the looks, see VisualLimits: each group holds every
// member of its looks and at least two distinct contents. The work grows with
// the number of looks, not of photos.
std::vector<FoundGroup> findSimilarGroups(const std::vector<GroupingPhoto>& photos, const std::vector<Look>& looks,
                                          const VisualLimits& limits, bool acrossRoots);

// Whether the photos are a burst: two or more different exposures from one
// camera, consecutive capture times at most kBurstGapSeconds apart. Two photos
// are one exposure when their capture times agree (to the sub-second where
// both have it) and one is a near copy of the other (an edit or a copy).
bool isBurst(const std::vector<GroupingPhoto>& photos, const std::vector<std::size_t>& members,
             const VisualLimits& limits);

// Whether two photos show one picture: an edit or a copy of the other.
bool nearCopies(const PhotoFeatures& a, const PhotoFeatures& b, const VisualLimits& limits);

// Whether two photos, one of them a screenshot, are copies of one screen:
// near copies whose fine miniatures agree too, so that two screens of one
// program that differ only in their text stay apart.
bool screenCopies(const PhotoFeatures& a, const PhotoFeatures& b, const VisualLimits& limits);

// Whether two photos are the RAW and the JPEG (or HEIC) of one shot.
bool isRawJpegPair(const GroupingPhoto& a, const GroupingPhoto& b);

// Every two photos of a similar group are shots of one scene by the loose
// limits, with the moderate similarity eased by this much: a burst's first and
// last frames may drift a little further apart than neighbours, but unrelated
// photos never chain into one group.
inline constexpr double kCoherenceSlack = 0.08;

// Copies of one screen: at most this many cells of their fine miniatures
// differ by more than this many grey levels.
inline constexpr int kScreenCellLevels = 6;
inline constexpr int kScreenCellsDiffering = 16;

// Consecutive capture times of a burst lie at most this far apart.
inline constexpr std::int64_t kBurstGapSeconds = 2;

}  // namespace zandel::engine
