#include "grouping/keeper_picker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "grouping/similarity.h"

namespace zandel::engine {

namespace {

// One choice: a photo, or the RAW and JPEG of one shot.
struct Unit {
  std::vector<std::size_t> members;
  std::vector<std::size_t> kept;  // the members kept when the unit is chosen
  double quality = 0;
  bool preferred = true;  // not only in lower-priority roots
  bool usable = true;
};

std::int64_t keepCountFor(std::size_t size, const KeepCounts& counts) {
  const std::int64_t count = size <= 4 ? counts.small : size <= 9 ? counts.medium : counts.large;
  return std::max<std::int64_t>(1, count);
}

}  // namespace

double keeperQuality(const GroupingPhoto& photo) {
  const double sharpness = std::log1p(std::max(0.0, photo.features.blurVariance)) / std::log1p(3000.0);
  const double pixels = static_cast<double>(std::max<std::int64_t>(1, photo.features.pixelWidth)) *
                        static_cast<double>(std::max<std::int64_t>(1, photo.features.pixelHeight));
  const double size = std::log1p(pixels) / std::log1p(60e6);
  const double quality = 0.6 * std::min(1.0, sharpness) + 0.4 * std::min(1.0, size);
  return std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 0.0;
}

std::vector<std::size_t> pickKeepers(const std::vector<GroupingPhoto>& photos, const FoundGroup& group,
                                     const KeepCounts& counts, RawJpegRule rule) {
  if (group.members.empty()) return {};
  // Build the choices, pairing each RAW with its JPEG.
  std::vector<Unit> units;
  std::vector<bool> paired(group.members.size(), false);
  for (std::size_t i = 0; i < group.members.size(); ++i) {
    if (paired[i]) continue;
    Unit unit;
    unit.members.push_back(group.members[i]);
    for (std::size_t j = i + 1; j < group.members.size() && !group.exact; ++j) {
      if (!paired[j] && isRawJpegPair(photos[group.members[i]], photos[group.members[j]])) {
        unit.members.push_back(group.members[j]);
        paired[j] = true;
        break;
      }
    }
    paired[i] = true;
    units.push_back(std::move(unit));
  }
  for (Unit& unit : units) {
    std::size_t best = unit.members.front();
    for (const std::size_t m : unit.members) {
      if (keeperQuality(photos[m]) > keeperQuality(photos[best])) best = m;
    }
    if (unit.members.size() == 2) {
      const std::size_t raw = photos[unit.members[0]].type == FileType::raw ? unit.members[0] : unit.members[1];
      const std::size_t jpeg = raw == unit.members[0] ? unit.members[1] : unit.members[0];
      switch (rule) {
        case RawJpegRule::preferRaw:
          unit.kept = {raw};
          break;
        case RawJpegRule::preferJpg:
          unit.kept = {jpeg};
          break;
        case RawJpegRule::noPreference:
          unit.kept = {best};
          break;
        case RawJpegRule::keepBoth:
          unit.kept = {raw, jpeg};
          break;
      }
    } else {
      unit.kept = {best};
    }
    unit.quality = 0;
    unit.preferred = false;
    unit.usable = false;
    for (const std::size_t m : unit.members) {
      unit.quality = std::max(unit.quality, keeperQuality(photos[m]));
      unit.preferred = unit.preferred || !photos[m].lowerPriority;
      unit.usable = unit.usable || !photos[m].unusable;
    }
  }

  const std::size_t wanted =
      group.exact
          ? 1
          : std::min<std::size_t>(units.size(), static_cast<std::size_t>(keepCountFor(group.members.size(), counts)));
  const auto tier = [](const Unit& unit) { return std::make_pair(unit.preferred, unit.usable); };

  std::vector<std::size_t> chosen;  // unit indexes
  std::vector<bool> taken(units.size(), false);
  while (chosen.size() < wanted) {
    // Only the best tier left competes: outside lower-priority roots, usable.
    std::optional<std::pair<bool, bool>> bestTier;
    for (std::size_t u = 0; u < units.size(); ++u) {
      if (!taken[u] && (!bestTier || tier(units[u]) > *bestTier)) bestTier = tier(units[u]);
    }
    if (!bestTier) break;
    std::size_t pick = units.size();
    double pickScore = -std::numeric_limits<double>::infinity();
    for (std::size_t u = 0; u < units.size(); ++u) {
      if (taken[u] || tier(units[u]) != *bestTier) continue;
      double score = units[u].quality;
      if (!chosen.empty()) {
        // As different as possible from the photos already kept.
        double nearest = std::numeric_limits<double>::infinity();
        for (const std::size_t c : chosen) {
          nearest = std::min(nearest, 1.0 - visualSimilarity(photos[units[u].members.front()].features,
                                                             photos[units[c].members.front()].features));
        }
        score = nearest + 0.1 * units[u].quality;
      }
      if (score > pickScore) {
        pick = u;
        pickScore = score;
      }
    }
    taken[pick] = true;
    chosen.push_back(pick);
  }

  std::vector<std::size_t> keepers;
  for (const std::size_t u : chosen) keepers.insert(keepers.end(), units[u].kept.begin(), units[u].kept.end());
  return keepers;
}

}  // namespace zandel::engine
