#include "grouping/grouping_report.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "grouping/photo_grouper.h"
#include "photo/screenshot_test.h"

namespace zandel::engine {

namespace {

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

PhotoReport reportOf(const GroupingPhoto& photo) {
  PhotoReport report;
  report.id = photo.id;
  report.path = photo.displayPath;
  report.sizeBytes = photo.sizeBytes;
  report.blurVariance = finiteOrZero(photo.features.blurVariance);
  report.unusable = photo.unusable;
  report.isScreenshot = photo.screenshot;
  report.secondaryScore = finiteOrZero(keeperQuality(photo));
  report.takenAt = photo.features.takenAt;
  if (!photo.thumbnailPath.empty()) report.thumbnailPath = photo.thumbnailPath;
  report.decision = photo.decision;
  return report;
}

bool captureOrder(const PhotoReport& a, const PhotoReport& b) {
  const auto key = [](const PhotoReport& p) {
    return std::make_tuple(!p.takenAt.has_value(), p.takenAt.value_or(0), p.path, p.id);
  };
  return key(a) < key(b);
}

}  // namespace

GroupingReport groupPhotos(std::vector<GroupingPhoto>& photos, const GroupingSettings& settings, bool findExact) {
  for (auto& photo : photos) {
    photo.screenshot = looksLikeScreenshot(photo.features, photo.name);
    // A comparison with NaN is false: such a photo counts as usable.
    photo.unusable = photo.features.blurVariance < settings.blurThreshold;
  }

  std::vector<FoundGroup> groups;
  std::vector<bool> grouped(photos.size(), false);
  if (findExact) {
    for (auto& group : findExactGroups(photos, settings.acrossRoots)) {
      for (const std::size_t m : group.members) grouped[m] = true;
      groups.push_back(std::move(group));
    }
  }
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (!grouped[i] && !photos[i].screenshot) candidates.push_back(i);
  }
  for (auto& group : findSimilarGroups(photos, candidates, settings.limits, settings.acrossRoots)) {
    for (const std::size_t m : group.members) grouped[m] = true;
    groups.push_back(std::move(group));
  }

  GroupingReport report;
  for (const FoundGroup& group : groups) {
    GroupReport out;
    out.exact = group.exact;
    out.burst = !group.exact && group.burst;
    out.similarity = finiteOrZero(group.similarity);
    const auto keepers = pickKeepers(photos, group, settings.keepCounts, settings.rawJpegRule);
    out.id = photos[group.members.front()].id;
    for (const std::size_t m : group.members) {
      PhotoReport photo = reportOf(photos[m]);
      photo.suggestedKeep = std::find(keepers.begin(), keepers.end(), m) != keepers.end();
      out.id = std::min(out.id, photo.id);
      out.photos.push_back(std::move(photo));
    }
    std::sort(out.photos.begin(), out.photos.end(), captureOrder);
    report.groups.push_back(std::move(out));
  }
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (grouped[i]) continue;
    PhotoReport photo = reportOf(photos[i]);
    if (photos[i].screenshot) {
      report.screenshots.push_back(std::move(photo));
    } else if (photos[i].unusable) {
      report.unusable.push_back(std::move(photo));
    } else {
      report.ungrouped.push_back(std::move(photo));
    }
  }
  std::sort(report.groups.begin(), report.groups.end(), [](const GroupReport& a, const GroupReport& b) {
    if (a.exact != b.exact) return a.exact;
    return captureOrder(a.photos.front(), b.photos.front());
  });
  std::sort(report.screenshots.begin(), report.screenshots.end(), captureOrder);
  std::sort(report.unusable.begin(), report.unusable.end(), captureOrder);
  std::sort(report.ungrouped.begin(), report.ungrouped.end(), captureOrder);
  return report;
}

}  // namespace zandel::engine
