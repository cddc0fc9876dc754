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

// Below this grain share (PhotoFeatures::grainShare) a picture is drawn, not
// photographed: lossless renderings keep about 0.01, photos even blurred by
// 0.5 % of their long side 0.015 and more, most above 0.1.
constexpr double kDrawnGrain = 0.012;

// A photo is compared with at most this many of its group's sharpest members.
constexpr std::size_t kMaxReferences = 64;

// Three times the balanced threshold, above the strictest setting's: sharp
// whatever the setting, unless a copy of the same size shows more.
constexpr double kClearlySharp = 3 * kBalancedBlurThreshold;
static_assert(kClearlySharp > kHighestBlurThreshold);

double onScale(double ratio) { return std::min(kUnjudgedSharpness, kBalancedBlurThreshold * ratio); }

}  // namespace

double sharpnessAlone(const PhotoFeatures& features) {
  // A picture without camera metadata and without grain is drawn, and a
  // drawn gradient is smooth by design, not blurred.
  if (!features.hasCameraMetadata && features.grainShare < kDrawnGrain) return kUnjudgedSharpness;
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
    // A photo clearly sharp in itself may still be a blurred copy, but only a
    // copy of at least its own size tells: a smaller one, decoded along
    // another road, can show more fine detail than the picture lost.
    const bool clearlySharp = photo.features.fineDetail >= 0 && photo.sharpness >= kClearlySharp;
    const auto pixels = [](const PhotoFeatures& f) { return f.pixelWidth * f.pixelHeight; };
    const PhotoFeatures* best = nullptr;
    for (std::size_t i = 0; i < order.size() && i < kMaxReferences; ++i) {
      const PhotoFeatures& other = photos[order[i]].features;
      if (other.fineDetail <= std::max(0.0, photo.features.fineDetail)) break;
      if (clearlySharp && pixels(other) < pixels(photo.features)) continue;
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
