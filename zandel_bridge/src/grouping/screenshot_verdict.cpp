#include "grouping/screenshot_verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <unordered_map>

#include "grouping/hash_index.h"
#include "grouping/similarity.h"
#include "photo/screenshot_detector.h"

namespace zandel::engine {

namespace {

// At most this many places apart in a folder's capture order, a camera photo
// or a burst frame speaks for its neighbour.
constexpr std::size_t kNeighbours = 8;

// Own evidence (log-odds) beyond which no other photo clears a verdict: a
// desktop showing a photo as its wallpaper, task bar and all, is a screenshot
// even though it looks like a copy of that photo.
constexpr double kClearableEvidence = 4.0;

// Shots of one scene by the loose limits; flat pictures show no scene.
bool oneScene(const PhotoFeatures& a, const PhotoFeatures& b, const VisualLimits& limits) {
  if (isFlatPicture(a) || isFlatPicture(b)) return false;
  return pictureDistance(a, b) <= limits.loose && visualSimilarity(a, b) >= limits.moderate;
}

int hashRadiusOf(double limit) {
  const int bits = static_cast<int>(std::ceil(limit * 64.0 - 1e-9));
  return bits + (bits % 2);
}

// Copies of camera photos: a flagged look within the copy limits of a look
// that holds a camera photo, or of a look cleared before it.
void clearCopiesOfCameraPhotos(std::vector<GroupingPhoto>& photos, const std::vector<Look>& looks,
                               const std::vector<char>& settled, const VisualLimits& limits, bool acrossRoots) {
  const std::size_t count = looks.size();
  std::vector<char> photo(count, 0);
  std::vector<std::size_t> doubtful;
  for (std::size_t k = 0; k < count; ++k) {
    bool camera = false;
    bool flagged = false;
    for (const std::size_t m : looks[k].members) {
      camera = camera || photos[m].features.hasCameraMetadata;
      flagged = flagged || (photos[m].screenshot && settled[m] == 0);
    }
    photo[k] = camera ? 1 : 0;
    if (flagged && !camera) doubtful.push_back(k);
  }
  if (doubtful.empty()) return;
  const auto& at = [&](std::size_t k) -> const GroupingPhoto& { return photos[looks[k].members.front()]; };
  std::vector<std::uint64_t> hashes(count * 2);
  for (std::size_t k = 0; k < count; ++k) {
    hashes[2 * k] = at(k).features.perceptualHash;
    hashes[2 * k + 1] = at(k).features.centreHash;
  }
  const HashIndex index(std::move(hashes));
  const int radius = hashRadiusOf(limits.tight);
  // A cleared look may be the camera photo another copy needs: go again
  // until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (const std::size_t k : doubtful) {
      if (photo[k] != 0 || isFlatPicture(at(k).features)) continue;
      bool real = false;
      const auto check = [&](std::size_t entry, bool centreQuery) {
        const std::size_t m = entry / 2;
        // Two centre views alone do not make copies.
        if (real || m == k || photo[m] == 0 || (centreQuery && entry % 2 == 1)) return;
        if (!acrossRoots && at(k).root != at(m).root) return;
        real = visualSimilarity(at(k).features, at(m).features) >= limits.nearDuplicate;
      };
      index.forEachWithin(at(k).features.perceptualHash, radius, [&](std::size_t e) { check(e, false); });
      if (!real) index.forEachWithin(at(k).features.centreHash, radius, [&](std::size_t e) { check(e, true); });
      if (!real) continue;
      photo[k] = 1;
      changed = true;
      for (const std::size_t m : looks[k].members) {
        if (settled[m] == 0) photos[m].screenshot = false;
      }
    }
  }
}

// Neighbours in a folder's capture order: a shot of one scene with a camera
// photo, or a burst frame with another, is a photo.
void clearNeighboursOfCameraPhotos(std::vector<GroupingPhoto>& photos, const std::vector<char>& settled,
                                   const VisualLimits& limits) {
  const bool anyDoubt = std::any_of(photos.begin(), photos.end(), [&](const GroupingPhoto& photo) {
    return photo.screenshot && settled[static_cast<std::size_t>(&photo - photos.data())] == 0;
  });
  if (!anyDoubt) return;
  std::unordered_map<std::string, std::vector<std::size_t>> byFolder;
  for (std::size_t i = 0; i < photos.size(); ++i) byFolder[photos[i].folder].push_back(i);
  const auto burstPartners = [&](const PhotoFeatures& a, const PhotoFeatures& b) {
    return a.takenAt && b.takenAt && std::llabs(*a.takenAt - *b.takenAt) <= kBurstGapSeconds &&
           a.cameraKey == b.cameraKey && !sameLook(a, b);
  };
  for (auto& [folder, members] : byFolder) {
    std::sort(members.begin(), members.end(), [&](std::size_t x, std::size_t y) {
      const auto& ta = photos[x].features.takenAt;
      const auto& tb = photos[y].features.takenAt;
      if (ta.has_value() != tb.has_value()) return ta.has_value();
      if (ta && tb && *ta != *tb) return *ta < *tb;
      return std::tie(photos[x].name, x) < std::tie(photos[y].name, y);
    });
    for (std::size_t i = 0; i < members.size(); ++i) {
      GroupingPhoto& photo = photos[members[i]];
      if (!photo.screenshot || settled[members[i]] != 0) continue;
      const std::size_t from = i > kNeighbours ? i - kNeighbours : 0;
      const std::size_t to = std::min(members.size(), i + kNeighbours + 1);
      for (std::size_t j = from; j < to && photo.screenshot; ++j) {
        GroupingPhoto& other = photos[members[j]];
        if (j == i || settled[members[j]] != 0) continue;
        const bool burst = burstPartners(photo.features, other.features);
        if (!burst && !other.features.hasCameraMetadata) continue;
        if (!oneScene(photo.features, other.features, limits)) continue;
        photo.screenshot = false;
        if (burst) other.screenshot = false;
      }
    }
  }
}

bool settledScreenshot(double evidence) { return evidence >= kSettledEvidence; }

}  // namespace

void judgeScreenshots(std::vector<GroupingPhoto>& photos, const std::vector<double>& evidence,
                      const std::vector<Look>& looks, const VisualLimits& limits, bool acrossRoots) {
  std::vector<char> settled(photos.size(), 0);
  for (std::size_t i = 0; i < photos.size(); ++i) {
    photos[i].screenshot = evidence[i] > 0;
    settled[i] = evidence[i] >= kClearableEvidence ? 1 : 0;
  }
  clearCopiesOfCameraPhotos(photos, looks, settled, limits, acrossRoots);
  clearNeighboursOfCameraPhotos(photos, settled, limits);
}

void shareScreenshotVerdict(std::vector<GroupingPhoto>& photos, const std::vector<double>& evidence,
                            const FoundGroup& group) {
  if (std::none_of(group.members.begin(), group.members.end(), [&](std::size_t m) { return photos[m].screenshot; })) {
    return;
  }
  double total = 0;
  for (const std::size_t m : group.members) total += evidence[m];
  for (const std::size_t m : group.members) {
    GroupingPhoto& photo = photos[m];
    if (settledScreenshot(evidence[m])) continue;
    const bool saysPhoto = photo.features.hasCameraMetadata || evidence[m] <= kPhotoEvidence;
    photo.screenshot = !saysPhoto && total > 0;
  }
}

}  // namespace zandel::engine
