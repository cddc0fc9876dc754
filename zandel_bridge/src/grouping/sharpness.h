// How sharp a photo is on the scale of the blur threshold: below the
// threshold (kDefaultBlurThreshold at the balanced setting) a photo counts
// as blurred.
#pragma once

#include <vector>

#include "grouping/grouping_photo.h"
#include "grouping/photo_grouper.h"
#include "grouping/visual_limits.h"
#include "photo/photo_features.h"
#include "wire/blur_threshold.h"

namespace zandel::engine {

// The balanced blur threshold, which the scale below is set against.
inline constexpr double kBalancedBlurThreshold = kDefaultBlurThreshold;
// A picture without edges to judge (a smooth gradient, a fine pattern) counts
// as sharp: this much.
inline constexpr double kUnjudgedSharpness = 1000;

// The photo judged alone, from the fine detail of its sharpest part
// (PhotoFeatures::fineDetail): soft but focused scenes keep that detail, a blur
// or a shake removes it. A featureless picture (a black frame) scores 0, as
// it shows nothing.
double sharpnessAlone(const PhotoFeatures& features);

// Sets `sharpness` of the members of `group`: a photo is judged against the
// sharpest of its near copies in the group (what the picture can show), and
// is at most as sharp as that copy judged alone.
void judgeSharpnessInGroup(std::vector<GroupingPhoto>& photos, const FoundGroup& group, const VisualLimits& limits);

}  // namespace zandel::engine
