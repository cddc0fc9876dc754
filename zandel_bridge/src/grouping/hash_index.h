// Finds pairs of perceptual hashes within a Hamming radius without comparing
// all pairs: multi-index hashing over four 16-bit parts. Two hashes within
// radius r agree to within r/4 bits on at least one part, so only the buckets
// of nearby part values are searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zandel::engine {

class HashIndex {
 public:
  // The largest radius searched; beyond it the part radius (and the work)
  // explodes while such distant hashes rarely show the same picture.
  static constexpr int kMaxRadius = 15;

  explicit HashIndex(std::vector<std::uint64_t> hashes);

  // Every pair i < j with distance <= radius (capped at kMaxRadius), each once.
  // Runs on several threads; `visit` must be thread-safe.
  void forEachPairWithin(int radius, const std::function<void(std::size_t, std::size_t, int)>& visit) const;

  // Every indexed hash within `radius` (capped at kMaxRadius) of `hash`, each
  // once, on the calling thread.
  void forEachWithin(std::uint64_t hash, int radius, const std::function<void(std::size_t)>& visit) const;

 private:
  std::vector<std::uint64_t> hashes_;
  // For each part: bucket starts (65,537 entries) and the item indexes by bucket.
  std::vector<std::uint32_t> starts_[4];
  std::vector<std::uint32_t> items_[4];
};

}  // namespace zandel::engine
