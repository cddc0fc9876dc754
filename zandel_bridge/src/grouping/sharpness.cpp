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

// A photo is compared with at most this many of its group's sharpest members.
constexpr std::size_t kMaxReferences = 64;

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
  // The members from the most fine detail down: a photo's sharpest near copy
  // is the first near copy above it, looked for among a bounded number.
  std::vector<std::size_t> order = group.members;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return photos[a].features.fineDetail > photos[b].features.fineDetail;
  });
  for (const std::size_t m : group.members) {
    GroupingPhoto& photo = photos[m];
    photo.sharpness = sharpnessAlone(photo.features);
    // A photo clearly sharp in itself stays so: copies decoded along other
    // roads (another size, a lossless format) can show more fine detail.
    if (photo.features.fineDetail >= 0 && photo.sharpness >= kClearlySharp) continue;
    const PhotoFeatures* best = nullptr;
    for (std::size_t i = 0; i < order.size() && i < kMaxReferences; ++i) {
      const PhotoFeatures& other = photos[order[i]].features;
      if (other.fineDetail <= std::max(0.0, photo.features.fineDetail)) break;
      if (nearCopies(photo.features, other, limits)) {
        best = &other;
        break;
      }
    }
    if (best == nullptr) continue;
    // A copy without the structure its sharpest copy shows lost all of it.
    const double share = std::max(0.0, photo.features.fineDetail) / best->fineDetail;
    photo.sharpness = std::min(sharpnessAlone(*best), onScale(share / kBalancedShareOfCopy));
  }
}

}  // namespace zandel::engine
