/*
 * Turns a list of photos into the final report in stages: measure each photo, collect exact
 * copies, merge contents that look alike, judge screenshots, find similar groups, then pick
 * keepers and sort the lists. The order matters: the similar search reads the screenshot verdicts,
 * and keeper picking reads the unusable flags, which are set only after sharpness has been judged
 * within the groups. Groups and looks refer to photos by their index in the caller's vector, so it
 * must not be resized or reordered on the way.
 */
#include "grouping/grouping_report.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "grouping/photo_grouper.h"
#include "grouping/screenshot_verdict.h"
#include "grouping/sharpness.h"
#include "grouping/similarity.h"
#include "photo/screenshot_detector.h"

namespace zandel::engine {

namespace {

// Cleans only the reported copy. The unusable test reads the raw sharpness, so a photo whose
// sharpness is NaN is reported with 0 and still counts as usable.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

PhotoReport reportOf(const GroupingPhoto& photo) {
  PhotoReport report;
  report.id = photo.id;
  report.path = photo.displayPath;
  report.sizeBytes = photo.sizeBytes;
  report.sharpness = finiteOrZero(photo.sharpness);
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
    // False sorts before true, so photos without a capture time come last: times 90, none and 50
    // give 50, 90, none. Path and id settle ties, which keeps the order the same from run to run.
    return std::make_tuple(!p.takenAt.has_value(), p.takenAt.value_or(0), p.path, p.id);
  };
  return key(a) < key(b);
}

// The measures similar matching compares, as one key: photos with equal keys
// look the same to every test.
struct LookKey {
  std::size_t root = 0;
  // Points into the photos vector and is not owned, so a key is valid only while that vector stays
  // in place.
  const PhotoFeatures* features = nullptr;
  bool operator==(const LookKey& other) const { return root == other.root && sameLook(*features, *other.features); }
};

struct LookKeyHash {
  std::size_t operator()(const LookKey& key) const {
    // Mixes byte by byte in the FNV-1a manner. Equal keys must hash equally, so a field may be
    // mixed in only if sameLook requires it to be equal.
    std::uint64_t hash = 1469598103934665603ull ^ key.root;
    const auto mix = [&](const void* data, std::size_t size) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(&key.features->perceptualHash, sizeof key.features->perceptualHash);
    mix(&key.features->centreHash, sizeof key.features->centreHash);
    mix(key.features->grey16.data(), key.features->grey16.size());
    return static_cast<std::size_t>(hash);
  }
};

}  // namespace

GroupingReport groupPhotos(std::vector<GroupingPhoto>& photos, const GroupingSettings& settings) {
  std::vector<double> screenEvidence(photos.size());
  for (std::size_t i = 0; i < photos.size(); ++i) {
    GroupingPhoto& photo = photos[i];
    screenEvidence[i] = screenshotEvidence(photo.features, photo.type, photo.name);
    photo.sharpness = sharpnessAlone(photo.features);
  }

  // Every distinct content takes part in similar matching once: an exact-copy
  // set through one of its photos. Contents that look alike to every measure
  // are compared once too, so near-identical sets cost one comparison.
  std::vector<FoundGroup> exactSets = findExactGroups(photos, settings.acrossRoots);
  std::vector<bool> copied(photos.size(), false);
  std::vector<std::vector<std::size_t>> contents;
  contents.reserve(photos.size());
  // Exact sets come first, then the single photos. With five photos of which 1 and 3 are copies,
  // the contents are {1, 3}, {0}, {2}, {4}.
  for (const auto& set : exactSets) {
    for (const std::size_t m : set.members) copied[m] = true;
    contents.push_back(set.members);
  }
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (!copied[i]) contents.push_back({i});
  }
  std::vector<Look> looks;
  std::unordered_map<LookKey, std::size_t, LookKeyHash> lookOf;
  for (const auto& content : contents) {
    const std::size_t shown = content.front();
    // With grouping across roots each key gets root 0, so equal looks from different roots meet in
    // one entry.
    const LookKey key{settings.acrossRoots ? 0 : photos[shown].root, &photos[shown].features};
    // looks.size() is the index the new look will have once it is pushed below. If the key is
    // already known, the map keeps the earlier index and the content joins that look.
    const auto [found, fresh] = lookOf.emplace(key, looks.size());
    if (fresh) {
      Look look;
      look.members = content;
      look.contents = 1;
      looks.push_back(std::move(look));
    } else {
      Look& look = looks[found->second];
      look.members.insert(look.members.end(), content.begin(), content.end());
      // Counts distinct contents, not files. An exact set of two files alone has contents 1, too
      // few for a similar group; one more file that looks the same but has other bytes makes it 2,
      // and the look can form a group by itself.
      ++look.contents;
    }
  }
  contents.clear();
  lookOf.clear();
  judgeScreenshots(photos, screenEvidence, looks, settings.limits, settings.acrossRoots);

  std::vector<FoundGroup> groups;
  std::vector<bool> grouped(photos.size(), false);
  for (auto& group : findSimilarGroups(photos, looks, settings.limits, settings.acrossRoots)) {
    for (const std::size_t m : group.members) grouped[m] = true;
    groups.push_back(std::move(group));
  }
  looks.clear();
  // An exact-copy set that matched nothing else stays an exact group.
  for (auto& set : exactSets) {
    // Similar groups take in whole looks, and a look holds whole exact sets, so the first member
    // speaks for the entire set.
    if (grouped[set.members.front()]) continue;
    for (const std::size_t m : set.members) grouped[m] = true;
    groups.push_back(std::move(set));
  }

  // Copies of one screen share one verdict; sharpness is judged against the
  // sharpest copy.
  for (const FoundGroup& group : groups) {
    // Must run before the unusable flags are set below, as the group may change a photo's
    // sharpness.
    shareScreenshotVerdict(photos, screenEvidence, group);
    judgeSharpnessInGroup(photos, group, settings.limits);
  }
  // A comparison with NaN is false: such a photo counts as usable.
  for (auto& photo : photos) photo.unusable = photo.sharpness < settings.blurThreshold;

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
      // The smallest photo id names the group, whatever the member order: ids 12, 7 and 30 give
      // group 7.
      out.id = std::min(out.id, photo.id);
      // A screenshot in a group is listed with the screenshots too.
      if (photo.isScreenshot) report.screenshots.push_back(photo);
      out.photos.push_back(std::move(photo));
    }
    std::sort(out.photos.begin(), out.photos.end(), captureOrder);
    report.groups.push_back(std::move(out));
  }
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (grouped[i]) continue;
    PhotoReport photo = reportOf(photos[i]);
    // A screenshot that is also unusable goes to the screenshot list alone, so an ungrouped photo
    // appears exactly once.
    if (photos[i].screenshot) {
      report.screenshots.push_back(std::move(photo));
    } else if (photos[i].unusable) {
      report.unusable.push_back(std::move(photo));
    } else {
      report.ungrouped.push_back(std::move(photo));
    }
  }
  // Exact groups lead. Each group's photos are already sorted, so the front one is its earliest
  // shot and stands for the group.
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
