#include "grouping/photo_grouper.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "grouping/hash_index.h"
#include "grouping/similarity.h"

namespace zandel::engine {

namespace {

// Shots this many places apart in a folder's capture order are still compared.
constexpr std::size_t kSequenceNeighbours = 8;
// Each picture with a fine miniature meets at most this many others of about
// its mean level in the search for copies of screens.
constexpr std::size_t kMaxScreenNeighbours = 400;
// Above this many cross pairs, a merge checks a spread sample of them.
constexpr std::size_t kMaxCoherenceChecks = 4096;

struct Edge {
  std::size_t a = 0;
  std::size_t b = 0;
  double similarity = 0;
  bool copies = false;  // the two pass the copy tests: one picture
};

bool isJpegLike(FileType type) { return type == FileType::jpeg || type == FileType::heic; }

class Clusters {
 public:
  explicit Clusters(std::size_t count) : parent_(count), members_(count) {
    std::iota(parent_.begin(), parent_.end(), 0);
    for (std::size_t i = 0; i < count; ++i) members_[i] = {i};
  }
  std::size_t find(std::size_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  const std::vector<std::size_t>& members(std::size_t root) const { return members_[root]; }
  void join(std::size_t a, std::size_t b) {
    if (members_[a].size() < members_[b].size()) std::swap(a, b);
    parent_[b] = a;
    members_[a].insert(members_[a].end(), members_[b].begin(), members_[b].end());
    members_[b].clear();
    members_[b].shrink_to_fit();
  }

 private:
  std::vector<std::size_t> parent_;
  std::vector<std::vector<std::size_t>> members_;
};

// The hash-distance limit as whole steps of the hash: distances are even bit
// counts, so the limit rounds up to the next step of two bits.
int hashRadius(double limit) {
  const int bits = static_cast<int>(std::ceil(limit * 64.0 - 1e-9));
  return bits + (bits % 2);
}

double meanSimilarity(const std::vector<GroupingPhoto>& photos, const std::vector<std::size_t>& members) {
  double total = 0;
  std::size_t pairs = 0;
  const std::size_t step = std::max<std::size_t>(1, members.size() / 24);
  for (std::size_t i = 0; i < members.size(); i += step) {
    for (std::size_t j = i + 1; j < members.size(); j += step) {
      total += visualSimilarity(photos[members[i]].features, photos[members[j]].features);
      ++pairs;
    }
  }
  return pairs == 0 ? 1.0 : std::clamp(total / static_cast<double>(pairs), 0.0, 1.0);
}

}  // namespace

bool nearCopies(const PhotoFeatures& a, const PhotoFeatures& b, const VisualLimits& limits) {
  if (a.perceptualHash == b.perceptualHash && a.centreHash == b.centreHash && a.grey16 == b.grey16) return true;
  if (pictureDistance(a, b) * 64.0 <= hashRadius(limits.tight) + 1e-9) return true;
  return visualSimilarity(a, b) >= limits.nearDuplicate;
}

namespace {

// Re-saving or scaling moves a cell of the fine miniature by a level or two;
// another text moves some cells by many.
bool sameFineMiniature(const PhotoFeatures& a, const PhotoFeatures& b) {
  if (a.grey32.empty() || a.grey32.size() != b.grey32.size()) return false;
  int differing = 0;
  for (std::size_t i = 0; i < a.grey32.size(); ++i) {
    differing += std::abs(static_cast<int>(a.grey32[i]) - static_cast<int>(b.grey32[i])) > kScreenCellLevels;
  }
  return differing <= kScreenCellsDiffering;
}

// Copies of one screen by their colours and fine miniature alone, for screens
// whose hashes are noise (one colour, a smooth gradient).
bool screenPixelsMatch(const PhotoFeatures& a, const PhotoFeatures& b) {
  for (std::size_t i = 0; i < a.colour4.size(); ++i) {
    if (std::abs(static_cast<int>(a.colour4[i]) - static_cast<int>(b.colour4[i])) > kScreenCellLevels) return false;
  }
  return sameFineMiniature(a, b);
}

}  // namespace

bool screenCopies(const PhotoFeatures& a, const PhotoFeatures& b, const VisualLimits& limits) {
  if (screenPixelsMatch(a, b)) return true;
  return nearCopies(a, b, limits) && sameFineMiniature(a, b);
}

bool isRawJpegPair(const GroupingPhoto& a, const GroupingPhoto& b) {
  if (a.folder != b.folder || a.stem != b.stem) return false;
  return (a.type == FileType::raw && isJpegLike(b.type)) || (b.type == FileType::raw && isJpegLike(a.type));
}

std::vector<FoundGroup> findExactGroups(const std::vector<GroupingPhoto>& photos, bool acrossRoots) {
  std::map<std::tuple<std::int64_t, ContentHash, std::size_t>, std::vector<std::size_t>> byContent;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (!photos[i].contentHash) continue;
    const std::size_t root = acrossRoots ? 0 : photos[i].root;
    byContent[{photos[i].sizeBytes, *photos[i].contentHash, root}].push_back(i);
  }
  std::vector<FoundGroup> groups;
  for (auto& [key, members] : byContent) {
    if (members.size() < 2) continue;
    FoundGroup group;
    group.members = std::move(members);
    group.exact = true;
    group.similarity = 1.0;
    groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<Look> singleLooks(const std::vector<std::size_t>& photos) {
  std::vector<Look> looks;
  looks.reserve(photos.size());
  for (const std::size_t p : photos) looks.push_back({{p}, 1});
  return looks;
}

bool isBurst(const std::vector<GroupingPhoto>& photos, const std::vector<std::size_t>& members,
             const VisualLimits& limits) {
  if (members.size() < 2) return false;
  std::uint32_t camera = 0;
  for (const std::size_t m : members) {
    const auto& f = photos[m].features;
    if (!f.takenAt) return false;
    if (f.cameraKey != 0) {
      if (camera != 0 && camera != f.cameraKey) return false;
      camera = f.cameraKey;
    }
  }
  std::vector<std::size_t> order = members;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto& fa = photos[a].features;
    const auto& fb = photos[b].features;
    return std::make_tuple(*fa.takenAt, fa.takenMillis.value_or(-1), a) <
           std::make_tuple(*fb.takenAt, fb.takenMillis.value_or(-1), b);
  });
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (*photos[order[i]].features.takenAt - *photos[order[i - 1]].features.takenAt > kBurstGapSeconds) return false;
  }
  // Different exposures: another second, another sub-second, or within one
  // instant a picture that is no copy of the first.
  const auto& first = photos[order.front()].features;
  if (*photos[order.back()].features.takenAt != *first.takenAt) return true;
  std::optional<std::int32_t> millis;
  for (const std::size_t m : order) {
    const auto& f = photos[m].features;
    if (!f.takenMillis) continue;
    if (millis && *millis != *f.takenMillis) return true;
    millis = f.takenMillis;
  }
  for (const std::size_t m : order) {
    if (!nearCopies(first, photos[m].features, limits)) return true;
  }
  return false;
}

std::vector<FoundGroup> findSimilarGroups(const std::vector<GroupingPhoto>& photos, const std::vector<Look>& looks,
                                          const VisualLimits& limits, bool acrossRoots) {
  const std::size_t count = looks.size();
  if (count == 0) return {};
  const auto& at = [&](std::size_t k) -> const GroupingPhoto& { return photos[looks[k].members.front()]; };

  // Screenshots group only with copies of the same screen.
  std::vector<char> screen(count);
  for (std::size_t k = 0; k < count; ++k) {
    screen[k] = std::any_of(looks[k].members.begin(), looks[k].members.end(),
                            [&](std::size_t m) { return photos[m].screenshot; })
                    ? 1
                    : 0;
  }

  // Flat pictures all look alike and their hashes are noise: they group only
  // as shots next to each other, by similarity alone, never as copies found
  // anywhere.
  std::vector<char> flat(count);
  for (std::size_t k = 0; k < count; ++k) flat[k] = isFlatPicture(at(k).features) ? 1 : 0;

  // Shots of one scene: both tests of the loose level (the similarity eased by
  // `slack` for members of a group that are not neighbours).
  const auto sameScene = [&](std::size_t a, std::size_t b, double& similarity, double slack = 0.0) {
    if (!acrossRoots && at(a).root != at(b).root) return false;
    if (isRawJpegPair(at(a), at(b))) {
      similarity = 1.0;
      return true;
    }
    if (screen[a] != 0 || screen[b] != 0) {
      // A screen is one scene only with its own copies.
      if (!screenCopies(at(a).features, at(b).features, limits)) return false;
      similarity = std::max(visualSimilarity(at(a).features, at(b).features), limits.nearDuplicate);
      return true;
    }
    const bool hashesTell = flat[a] == 0 && flat[b] == 0;
    if (hashesTell && pictureDistance(at(a).features, at(b).features) > limits.loose) return false;
    similarity = visualSimilarity(at(a).features, at(b).features);
    return similarity >= limits.moderate - slack;
  };

  // Plainly another picture: the miniatures differ beyond the scene test's
  // slack, or the two were taken at different times (two exposures, no
  // copies). Screens and flat pictures tell only through their own tests.
  const auto plainlyAnother = [&](std::size_t a, std::size_t b) {
    if (!acrossRoots && at(a).root != at(b).root) return true;
    if (screen[a] != 0 || screen[b] != 0 || flat[a] != 0 || flat[b] != 0) return true;
    const auto& takenA = at(a).features.takenAt;
    const auto& takenB = at(b).features.takenAt;
    if (takenA && takenB && *takenA != *takenB) return true;
    return visualSimilarity(at(a).features, at(b).features) < limits.moderate - kCoherenceSlack;
  };

  std::vector<Edge> edges;
  std::mutex edgesMutex;
  const int tightRadius = hashRadius(limits.tight);

  // Copies of one picture anywhere: hash index within the tight radius, over
  // the whole pictures and their centre views.
  if (count >= 2) {
    std::vector<std::uint64_t> hashes(count * 2);
    for (std::size_t k = 0; k < count; ++k) {
      hashes[2 * k] = at(k).features.perceptualHash;
      hashes[2 * k + 1] = at(k).features.centreHash;
    }
    const HashIndex index(std::move(hashes));
    index.forEachPairWithin(hashRadius(limits.tight), [&](std::size_t x, std::size_t y, int) {
      const std::size_t a = x / 2;
      const std::size_t b = y / 2;
      // Two centre views alone do not make copies; one photo is no pair.
      if (a == b || (x % 2 == 1 && y % 2 == 1) || flat[a] != 0 || flat[b] != 0) return;
      if (!acrossRoots && at(a).root != at(b).root) return;
      const double similarity = visualSimilarity(at(a).features, at(b).features);
      if (similarity < limits.nearDuplicate) return;
      if ((screen[a] != 0 || screen[b] != 0) && !screenCopies(at(a).features, at(b).features, limits)) return;
      std::lock_guard lock(edgesMutex);
      edges.push_back({std::min(a, b), std::max(a, b), similarity, true});
    });
  }

  // Copies of a screen anywhere, also where the hash index cannot find them
  // (plain screens and smooth gradients, whose hashes are noise): pictures
  // with fine miniatures in the order of their mean level, each against those
  // within a few levels of it.
  {
    std::vector<std::pair<double, std::size_t>> byLevel;
    for (std::size_t k = 0; k < count; ++k) {
      const auto& fine = at(k).features.grey32;
      if (fine.empty()) continue;
      double sum = 0;
      for (const auto level : fine) sum += level;
      byLevel.push_back({sum / static_cast<double>(fine.size()), k});
    }
    std::sort(byLevel.begin(), byLevel.end());
    for (std::size_t i = 0; i < byLevel.size(); ++i) {
      const std::size_t end = std::min(byLevel.size(), i + 1 + kMaxScreenNeighbours);
      for (std::size_t j = i + 1; j < end && byLevel[j].first - byLevel[i].first <= kScreenCellLevels; ++j) {
        const std::size_t a = std::min(byLevel[i].second, byLevel[j].second);
        const std::size_t b = std::max(byLevel[i].second, byLevel[j].second);
        if (screen[a] == 0 && screen[b] == 0) continue;
        if (!acrossRoots && at(a).root != at(b).root) continue;
        if (screenPixelsMatch(at(a).features, at(b).features)) edges.push_back({a, b, 1.0, true});
      }
    }
  }

  // Shots of one scene: neighbours in each folder's capture order. Every
  // member stands in its folder's order for its look, so a look compared
  // through a copy elsewhere still meets the neighbours of each of its files.
  {
    std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> byFolder;  // look, photo
    std::unordered_set<std::uint64_t> compared;
    for (std::size_t k = 0; k < count; ++k) {
      for (const std::size_t m : looks[k].members) byFolder[photos[m].folder].push_back({k, m});
    }
    for (auto& [folder, members] : byFolder) {
      std::sort(members.begin(), members.end(), [&](const auto& x, const auto& y) {
        const auto& ta = photos[x.second].features.takenAt;
        const auto& tb = photos[y.second].features.takenAt;
        if (ta.has_value() != tb.has_value()) return ta.has_value();
        if (ta && tb && *ta != *tb) return *ta < *tb;
        return std::tie(photos[x.second].name, x.second) < std::tie(photos[y.second].name, y.second);
      });
      // Several files of one look in a row count once.
      members.erase(
          std::unique(members.begin(), members.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
          members.end());
      for (std::size_t i = 0; i < members.size(); ++i) {
        for (std::size_t j = i + 1; j < members.size() && j <= i + kSequenceNeighbours; ++j) {
          const std::size_t a = std::min(members[i].first, members[j].first);
          const std::size_t b = std::max(members[i].first, members[j].first);
          // Looks with many files meet again and again: compare them once.
          if (a == b || !compared.insert((static_cast<std::uint64_t>(a) << 32) | b).second) continue;
          double similarity = 0;
          if (!sameScene(a, b, similarity)) continue;
          const bool copies = flat[a] == 0 && flat[b] == 0 && similarity >= limits.nearDuplicate &&
                              pictureDistance(at(a).features, at(b).features) * 64.0 <= tightRadius + 1e-9;
          edges.push_back({a, b, similarity, copies});
        }
      }
      // RAW + JPEG partners may sit apart in that order (no capture time in one).
      std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> byStem;
      for (const auto& member : members) byStem[photos[member.second].stem].push_back(member);
      for (auto& [stem, shots] : byStem) {
        for (std::size_t i = 0; i < shots.size(); ++i) {
          for (std::size_t j = i + 1; j < shots.size(); ++j) {
            const std::size_t a = shots[i].first;
            const std::size_t b = shots[j].first;
            if (a != b && isRawJpegPair(photos[shots[i].second], photos[shots[j].second])) {
              edges.push_back({std::min(a, b), std::max(a, b), 1.0, true});
            }
          }
        }
      }
    }
  }

  // Strongest pairs first. Two clusters join only when every look of one is
  // a shot of the same scene as every look of the other (kCoherenceSlack);
  // through a pair of copies the hash half of that test is waived, as copies
  // edited in different ways (a crop, a straightened copy) drift apart in
  // their hashes while their miniatures still agree. So copies end in one
  // group, and a chain of copies never joins two pictures whose miniatures
  // differ.
  // Equal similarities are taken in the order of the photos' ids, not of the
  // looks: a library gives the same groups with or without a backup beside it.
  const auto idsOf = [&](const Edge& edge) {
    const std::int64_t x = at(edge.a).id;
    const std::int64_t y = at(edge.b).id;
    return std::make_pair(std::min(x, y), std::max(x, y));
  };
  std::sort(edges.begin(), edges.end(), [&](const Edge& x, const Edge& y) {
    if (x.similarity != y.similarity) return x.similarity > y.similarity;
    const auto idsX = idsOf(x);
    const auto idsY = idsOf(y);
    if (idsX != idsY) return idsX < idsY;
    return std::tie(x.a, x.b) < std::tie(y.a, y.b);
  });
  // One pair found twice counts once, as copies where it is found so.
  {
    std::unordered_set<std::uint64_t> seen;
    edges.erase(std::remove_if(edges.begin(), edges.end(),
                               [&](const Edge& e) { return !seen.insert((std::uint64_t(e.a) << 32) | e.b).second; }),
                edges.end());
  }
  Clusters clusters(count);
  // Clusters only grow, so two that could not join never can: remember them
  // instead of checking again for each of their many edges.
  std::unordered_set<std::uint64_t> refused;
  for (const Edge& edge : edges) {
    const std::size_t ra = clusters.find(edge.a);
    const std::size_t rb = clusters.find(edge.b);
    if (ra == rb) continue;
    const std::uint64_t key = (static_cast<std::uint64_t>(std::min(ra, rb)) << 32) | std::max(ra, rb);
    if (refused.count(key) != 0) continue;
    const auto& ma = clusters.members(ra);
    const auto& mb = clusters.members(rb);
    const std::size_t pairs = ma.size() * mb.size();
    const std::size_t stride = pairs > kMaxCoherenceChecks
                                   ? static_cast<std::size_t>(std::ceil(std::sqrt(double(pairs) / kMaxCoherenceChecks)))
                                   : 1;
    bool coherent = true;
    for (std::size_t i = 0; i < ma.size() && coherent; i += stride) {
      for (std::size_t j = 0; j < mb.size() && coherent; j += stride) {
        double similarity = 0;
        coherent =
            sameScene(ma[i], mb[j], similarity, kCoherenceSlack) || (edge.copies && !plainlyAnother(ma[i], mb[j]));
      }
    }
    if (coherent) {
      clusters.join(ra, rb);
    } else {
      refused.insert(key);
    }
  }

  std::vector<FoundGroup> groups;
  for (std::size_t k = 0; k < count; ++k) {
    if (clusters.find(k) != k) continue;
    const auto& cluster = clusters.members(k);
    std::size_t contents = 0;
    for (const std::size_t look : cluster) contents += looks[look].contents;
    if (contents < 2) continue;
    FoundGroup group;
    std::vector<std::size_t> compared;
    for (const std::size_t look : cluster) {
      group.members.insert(group.members.end(), looks[look].members.begin(), looks[look].members.end());
      compared.push_back(looks[look].members.front());
    }
    std::sort(group.members.begin(), group.members.end());
    std::sort(compared.begin(), compared.end());
    group.similarity = meanSimilarity(photos, compared);
    group.burst = isBurst(photos, group.members, limits);
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace zandel::engine
