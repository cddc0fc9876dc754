/*
 * Turns each group into one optional number for the chosen mode, then orders the groups by those
 * numbers, while photos are ordered by a plain comparison of two records. An empty key means the
 * group has nothing to sort by, which the group comparison places last whatever the direction.
 */
#include "screens/review/review_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>

namespace zandel {
namespace {

std::optional<double> groupKey(const GroupDto& group, ReviewSortMode mode) {
  const auto& photos = group.photos;
  switch (mode) {
    case ReviewSortMode::date: {
      // Photos without a capture time are passed over; a group where none has one gets no key at
      // all.
      std::optional<std::int64_t> earliest;
      if (photos) {
        for (const PhotoDto& p : *photos) {
          if (p.takenAt && (!earliest || *p.takenAt < *earliest)) earliest = p.takenAt;
        }
      }
      if (!earliest) return std::nullopt;
      return static_cast<double>(*earliest);
    }
    case ReviewSortMode::potentialSpaceSavings: {
      // Adds up the sizes of the photos not suggested as keepers: a 5 MB keeper with copies of 3
      // MB and 2 MB gives 5 MB. A group without photos gets 0, which is a real key and not a
      // missing one.
      double sum = 0;
      if (photos) {
        for (const PhotoDto& p : *photos) sum += p.suggestedKeep ? 0 : static_cast<double>(p.sizeBytes);
      }
      return sum;
    }
    case ReviewSortMode::groupSize:
      return photos ? static_cast<double>(photos->size()) : 0.0;
    case ReviewSortMode::similarity:
      return group.similarity;
  }
  return std::nullopt;
}

}  // namespace

bool reviewPhotoLess(const PhotoDto& a, const PhotoDto& b) {
  if (a.suggestedKeep != b.suggestedKeep) return a.suggestedKeep;
  // Two photos without a time compare as equal, so the stable sort leaves them in their existing
  // order.
  if (!a.takenAt || !b.takenAt) return a.takenAt.has_value() && !b.takenAt.has_value();
  return *a.takenAt < *b.takenAt;
}

void sortForReview(std::vector<PhotoDto>& photos) { std::stable_sort(photos.begin(), photos.end(), reviewPhotoLess); }

bool defaultAscending(ReviewSortMode mode) { return mode == ReviewSortMode::date; }

ReviewSortMode exactSortMode(ReviewSortMode mode) {
  return mode == ReviewSortMode::similarity ? ReviewSortMode::date : mode;
}

void sortGroups(std::vector<GroupDto>& groups, ReviewSortMode mode, bool ascending) {
  // Keys once per group, not once per comparison.
  std::vector<std::optional<double>> keys(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) keys[i] = groupKey(groups[i], mode);
  std::vector<std::size_t> order(groups.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
    const auto& a = keys[l];
    const auto& b = keys[r];
    // NaN similarity counts as missing so the order stays strict and weak.
    const bool aMissing = !a || std::isnan(*a);
    const bool bMissing = !b || std::isnan(*b);
    // Tested before the direction is looked at, so keys 5, none, 9 come out as 9, 5, none
    // descending and 5, 9, none ascending.
    if (aMissing || bMissing) return !aMissing && bMissing;
    return ascending ? *a < *b : *a > *b;
  });
  std::vector<GroupDto> sorted;
  sorted.reserve(groups.size());
  // The order holds each index once, so no group is moved from twice.
  for (std::size_t i : order) sorted.push_back(std::move(groups[i]));
  groups = std::move(sorted);
}

}  // namespace zandel
