#include "grouping/sharpness.h"

#include <algorithm>
#include <cmath>

#include "grouping/similarity.h"

namespace zandel::engine {

namespace {

// Fine detail ratios at the balanced threshold, fitted on the tuning part of
// the benchmark's labelled flags set (bench/README.md): a photo alone whose
// sharpest tenth keeps less fine detail than this is blurred; a copy that
// keeps less than this share of its sharpest copy's detail is blurred.
constexpr double kBalancedDetail = 0.078;
constexpr double kBalancedShareOfCopy = 0.49;

// Three times the balanced threshold: sharp whatever the setting.
constexpr double kClearlySharp = 3 * kBalancedBlurThreshold;

double onScale(double ratio) { return std::min(kUnjudgedSharpness, kBalancedBlurThreshold * ratio); }

}  // namespace

double sharpnessAlone(const PhotoFeatures& features) {
  if (features.fineDetail >= 0) return onScale(features.fineDetail / kBalancedDetail);
  // A camera frame that shows nothing failed; a plain graphic is drawn so.
  return features.hasCameraMetadata && isFlatPicture(features) ? 0.0 : kUnjudgedSharpness;
}

void judgeSharpnessInGroup(std::vector<GroupingPhoto>& photos, const FoundGroup& group, const VisualLimits& limits) {
  for (const std::size_t m : group.members) {
    GroupingPhoto& photo = photos[m];
    photo.sharpness = sharpnessAlone(photo.features);
    std::size_t sharpest = m;
    for (const std::size_t other : group.members) {
      if (photos[other].features.fineDetail > photos[sharpest].features.fineDetail &&
          nearCopies(photo.features, photos[other].features, limits)) {
        sharpest = other;
      }
    }
    if (sharpest == m || photos[sharpest].features.fineDetail <= 0) continue;
    // A photo clearly sharp in itself stays so: copies decoded along other
    // roads (another size, a lossless format) can show more fine detail.
    if (photo.sharpness >= kClearlySharp) continue;
    // A copy without the structure its sharpest copy shows lost all of it.
    const PhotoFeatures& best = photos[sharpest].features;
    const double share = std::max(0.0, photo.features.fineDetail) / best.fineDetail;
    photo.sharpness = std::min(sharpnessAlone(best), onScale(share / kBalancedShareOfCopy));
  }
}

}  // namespace zandel::engine
