/*
 * Sorts 64-bit hashes into buckets by each of their four 16-bit parts, then answers radius
 * searches by probing the buckets near a part's value and checking the full distance of what lies
 * there. The tables are filled in the constructor and only read afterwards, so the parallel pair
 * search needs no lock on them.
 */
#include "grouping/hash_index.h"

#include <algorithm>
#include <array>
#include <bit>

#include "dispatch/parallel_for.h"

namespace zandel::engine {

namespace {

std::uint32_t part(std::uint64_t hash, int index) {
  return static_cast<std::uint32_t>((hash >> (16 * index)) & 0xFFFF);
}

// XORing a part value with these masks yields each value within `bits` of it, itself included
// through mask 0. One bit gives 17 masks, three bits give 697.
std::vector<std::uint32_t> masksWithin(int bits) {
  std::vector<std::uint32_t> masks;
  for (std::uint32_t mask = 0; mask < 0x10000; ++mask) {
    if (std::popcount(mask) <= bits) masks.push_back(mask);
  }
  return masks;
}

}  // namespace

HashIndex::HashIndex(std::vector<std::uint64_t> hashes) : hashes_(std::move(hashes)) {
  for (int p = 0; p < 4; ++p) {
    auto& starts = starts_[p];
    auto& items = items_[p];
    starts.assign(0x10001, 0);
    // Counts are stored one place up so that the running sum turns them into bucket starts. Part
    // values 2, 2 and 5 leave bucket 2 at [0, 2) and bucket 5 at [2, 3).
    for (const auto hash : hashes_) ++starts[part(hash, p) + 1];
    for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    items.resize(hashes_.size());
    // Write positions per bucket, advanced while filling; `starts` itself must stay intact for the
    // searches.
    std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
    for (std::uint32_t i = 0; i < hashes_.size(); ++i) items[fill[part(hashes_[i], p)]++] = i;
  }
}

void HashIndex::forEachPairWithin(int radius, const std::function<void(std::size_t, std::size_t, int)>& visit) const {
  radius = std::clamp(radius, 0, kMaxRadius);
  // For radius 15 this is 3: if all four parts differed in 4 bits or more, the distance would be
  // at least 16.
  const int partRadius = radius / 4;
  const std::vector<std::uint32_t> masks = masksWithin(partRadius);
  parallelFor(hashes_.size(), [&](std::size_t i) {
    const std::uint64_t hash = hashes_[i];
    for (int p = 0; p < 4; ++p) {
      const std::uint32_t value = part(hash, p);
      for (const std::uint32_t mask : masks) {
        const std::uint32_t bucket = value ^ mask;
        for (std::uint32_t k = starts_[p][bucket]; k < starts_[p][bucket + 1]; ++k) {
          const std::uint32_t j = items_[p][k];
          // Skips the hash itself and leaves each pair to its lower index.
          if (j <= i) continue;
          const std::uint64_t other = hashes_[j];
          const int distance = std::popcount(hash ^ other);
          if (distance > radius) continue;
          // Report the pair only from the first part through which it is found.
          bool earlier = false;
          // Must use the same part radius as the probing. A pair that differs by one bit in part 0
          // and one in part 2 is visited at part 0 and suppressed at parts 1, 2 and 3.
          for (int q = 0; q < p && !earlier; ++q) earlier = std::popcount(part(hash, q) ^ part(other, q)) <= partRadius;
          if (!earlier) visit(i, j, distance);
        }
      }
    }
  });
}

void HashIndex::forEachWithin(std::uint64_t hash, int radius, const std::function<void(std::size_t)>& visit) const {
  radius = std::clamp(radius, 0, kMaxRadius);
  const int partRadius = radius / 4;
  // Part radii run from 0 to kMaxRadius / 4; their masks are made once.
  static const auto masksByRadius = [] {
    std::array<std::vector<std::uint32_t>, kMaxRadius / 4 + 1> masks;
    for (int r = 0; r <= kMaxRadius / 4; ++r) masks[r] = masksWithin(r);
    return masks;
  }();
  for (int p = 0; p < 4; ++p) {
    const std::uint32_t value = part(hash, p);
    for (const std::uint32_t mask : masksByRadius[partRadius]) {
      const std::uint32_t bucket = value ^ mask;
      for (std::uint32_t k = starts_[p][bucket]; k < starts_[p][bucket + 1]; ++k) {
        const std::uint32_t j = items_[p][k];
        const std::uint64_t other = hashes_[j];
        // No index is skipped here: a hash equal to the query is visited too, and equal hashes are
        // visited once per index.
        if (std::popcount(hash ^ other) > radius) continue;
        bool earlier = false;
        for (int q = 0; q < p && !earlier; ++q) earlier = std::popcount(part(hash, q) ^ part(other, q)) <= partRadius;
        if (!earlier) visit(j);
      }
    }
  }
}

}  // namespace zandel::engine
