/*
 * Picks a group's keepers by folding its members into units, rating each unit and then choosing
 * greedily until the wanted number is reached. The first choice goes by quality, later ones mainly
 * by difference from the units already chosen. The lowerPriority and unusable flags of the photos
 * must be set beforehand, since they outrank quality. The result lists photo indexes in the order
 * of choice.
 */
#include "grouping/keeper_picker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "grouping/similarity.h"

namespace zandel::engine {

namespace {

// One choice: a photo, or the RAW and JPEG of one shot.
struct Unit {
  std::vector<std::size_t> members;
  std::vector<std::size_t> kept;  // the members kept when the unit is chosen
  bool pair = false;              // a RAW and its JPEG
  double quality = 0;
  bool preferred = true;  // not only in lower-priority roots
  bool usable = true;
};

// `size` counts distinct photos, not files: six files with three contents between them use the
// small count.
std::int64_t keepCountFor(std::size_t size, const KeepCounts& counts) {
  const std::int64_t count = size <= 4 ? counts.small : size <= 9 ? counts.medium : counts.large;
  return std::max<std::int64_t>(1, count);
}

}  // namespace

double keeperQuality(const GroupingPhoto& photo) {
  // A negative or NaN variance counts as 0, because std::max returns its first argument when the
  // comparison is false. The logarithm favours the low end: a variance of 54 already earns about
  // half of what 3000 does.
  const double sharpness = std::log1p(std::max(0.0, photo.features.laplacianVariance)) / std::log1p(3000.0);
  const double pixels = static_cast<double>(std::max<std::int64_t>(1, photo.features.pixelWidth)) *
                        static_cast<double>(std::max<std::int64_t>(1, photo.features.pixelHeight));
  const double size = std::log1p(pixels) / std::log1p(60e6);
  // Sharpness gives up to 0.6 and size up to 0.4, each capped, so a picture of 60 million pixels
  // with variance 0 rates 0.4.
  const double quality = 0.6 * std::min(1.0, sharpness) + 0.4 * std::min(1.0, size);
  return std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 0.0;
}

std::vector<std::size_t> pickKeepers(const std::vector<GroupingPhoto>& photos, const FoundGroup& group,
                                     const KeepCounts& counts, RawJpegRule rule) {
  if (group.members.empty()) return {};
  // Build the choices: the identical copies of one content are one choice,
  // and each RAW pairs with its JPEG.
  std::vector<Unit> units;
  std::map<std::pair<std::int64_t, ContentHash>, std::size_t> unitOfContent;
  for (std::size_t i = 0; i < group.members.size(); ++i) {
    const GroupingPhoto& photo = photos[group.members[i]];
    if (photo.contentHash) {
      // The map stores the index the new unit is about to get. A photo without a content hash
      // never reaches this and stays a unit of its own.
      const auto [found, fresh] =
          unitOfContent.emplace(std::make_pair(photo.sizeBytes, *photo.contentHash), units.size());
      if (!fresh) {
        units[found->second].members.push_back(group.members[i]);
        continue;
      }
    }
    Unit unit;
    unit.members = {group.members[i]};
    units.push_back(std::move(unit));
  }
  std::vector<bool> paired(units.size(), false);
  if (!group.exact) {
    // Partners share folder and stem: only those are compared.
    std::map<std::pair<std::string_view, std::string_view>, std::vector<std::size_t>> byStem;
    for (std::size_t u = 0; u < units.size(); ++u) {
      const GroupingPhoto& photo = photos[units[u].members.front()];
      // Only units of one file may pair, so a pair has exactly two members, as the RAW and JPEG
      // selection below relies on. The keys are views into `photos`, which outlives the map.
      if (units[u].members.size() == 1) byStem[{photo.folder, photo.stem}].push_back(u);
    }
    for (const auto& [stem, shots] : byStem) {
      for (std::size_t i = 0; i < shots.size(); ++i) {
        const std::size_t u = shots[i];
        // Each unit joins at most one partner; a third file with the same stem remains a separate
        // choice.
        if (paired[u] || units[u].pair) continue;
        for (std::size_t j = i + 1; j < shots.size(); ++j) {
          const std::size_t v = shots[j];
          if (!paired[v] && !units[v].pair &&
              isRawJpegPair(photos[units[u].members.front()], photos[units[v].members.front()])) {
            units[u].members.push_back(units[v].members.front());
            units[u].pair = true;
            paired[v] = true;
            break;
          }
        }
      }
    }
  }
  std::size_t distinct = 0;  // photos that are not a copy of another
  std::size_t kept = 0;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (paired[u]) continue;
    // A pair is one choice but two photos: three pairs count as 6, so the medium count applies to
    // three units.
    distinct += units[u].pair ? 2 : 1;
    // Closes the gaps left by absorbed units. The check avoids moving a unit onto itself, which
    // could lose its members.
    if (kept != u) units[kept] = std::move(units[u]);
    ++kept;
  }
  units.resize(kept);
  for (Unit& unit : units) {
    // Of identical copies, the one outside lower-priority folders, then the
    // better one.
    std::size_t best = unit.members.front();
    for (const std::size_t m : unit.members) {
      const auto rank = [&](std::size_t p) {
        return std::make_pair(!photos[p].lowerPriority, keeperQuality(photos[p]));
      };
      // Strictly greater, so the earliest member wins a tie.
      if (rank(m) > rank(best)) best = m;
    }
    if (unit.pair) {
      // Members follow the group's order, so either file may come first and the type decides.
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
    // A unit rates as its best member does: one copy outside the lower-priority roots makes it
    // preferred, and one usable file makes it usable.
    for (const std::size_t m : unit.members) {
      unit.quality = std::max(unit.quality, keeperQuality(photos[m]));
      unit.preferred = unit.preferred || !photos[m].lowerPriority;
      unit.usable = unit.usable || !photos[m].unusable;
    }
  }

  // Capped at the number of units, so a count larger than the group simply selects all of them.
  const std::size_t wanted =
      group.exact ? 1 : std::min<std::size_t>(units.size(), static_cast<std::size_t>(keepCountFor(distinct, counts)));
  // Pairs compare the first value first: an unusable photo outside lower-priority roots beats a
  // usable one inside them.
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
        // Takes the difference to the most similar chosen unit, so resembling even one keeper
        // costs a candidate its lead.
        for (const std::size_t c : chosen) {
          const PhotoFeatures& a = photos[units[u].members.front()].features;
          const PhotoFeatures& b = photos[units[c].members.front()].features;
          // Files of one picture (near-identical sets) need no comparison.
          nearest = std::min(nearest, sameLook(a, b) ? 0.0 : 1.0 - visualSimilarity(a, b));
        }
        // Quality only tips close calls: difference 0.30 with quality 0.5 scores 0.35 and beats
        // difference 0.05 with quality 1.0, which scores 0.15.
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
  // Under keepBoth a chosen pair adds two photos, so the result may hold more entries than
  // `wanted`.
  for (const std::size_t u : chosen) keepers.insert(keepers.end(), units[u].kept.begin(), units[u].kept.end());
  return keepers;
}

}  // namespace zandel::engine
