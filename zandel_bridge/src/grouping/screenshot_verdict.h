// Which photos are screenshots: each photo's own evidence
// (photo/screenshot_detector), corrected by what other photos show.
#pragma once

#include <vector>

#include "grouping/grouping_photo.h"
#include "grouping/photo_grouper.h"
#include "grouping/visual_limits.h"

namespace zandel::engine {

// Own evidence at or below this says photo (log-odds): a group of screen
// copies never overrides it.
inline constexpr double kPhotoEvidence = -2.0;

// Sets `screenshot` of every photo from its own evidence (`evidence[i]`, see
// screenshotEvidence), then clears it where other photos show a real photo:
// a copy of a photo with camera metadata, found anywhere as copies are, and
// a shot of one scene with a camera photo or with a frame of its burst
// (capture times at most kBurstGapSeconds apart) beside it in its folder.
// A screenshot tool's name, or own evidence far past the line, keeps its
// verdict. Runs before similar matching, which keeps screenshots to copies
// of their screen.
void judgeScreenshots(std::vector<GroupingPhoto>& photos, const std::vector<double>& evidence,
                      const std::vector<Look>& looks, const VisualLimits& limits, bool acrossRoots);

// Copies of one screen share one verdict, their evidence weighed together,
// but a member whose own evidence says photo (camera metadata, or evidence
// at most kPhotoEvidence) stays a photo and a screenshot tool's name stays
// a screenshot.
void shareScreenshotVerdict(std::vector<GroupingPhoto>& photos, const std::vector<double>& evidence,
                            const FoundGroup& group);

}  // namespace zandel::engine
