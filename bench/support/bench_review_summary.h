// The review the benchmarks lay out, as a scan gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "wire/scan_summary_dto.h"

namespace zandel::bench {

// A review of `photos` photos: 80 % in groups of 2 to 6 (every tenth group
// exact, every seventh a burst, the first of each the suggested keeper), then
// screenshots, low-quality and ungrouped photos. Ids count from 1; `place`
// gives each photo its path, size and decision.
inline ScanSummaryDto benchReviewSummary(int photos, const std::function<void(PhotoDto&)>& place) {
  std::vector<GroupDto> groups;
  std::vector<PhotoDto> screenshots, unusable, ungrouped;
  std::int64_t id = 1;
  auto next = [&](bool keeper) {
    PhotoDto p;
    p.id = id;
    place(p);
    p.blurVariance = 300;
    p.suggestedKeep = keeper;
    p.takenAt = 1'500'000'000 + id * 37;
    ++id;
    return p;
  };
  int used = 0;
  for (int g = 0; used < photos * 8 / 10; ++g) {
    const int size = 2 + g % 5;
    std::vector<PhotoDto> members;
    for (int i = 0; i < size; ++i) members.push_back(next(i == 0));
    groups.push_back(GroupDto{g, g % 10 == 0 ? "exact_duplicate" : "similar", g % 7 == 0,
                              makeWireList(std::move(members)), 0.5 + (g % 50) / 100.0});
    used += size;
  }
  while (used < photos * 85 / 100) screenshots.push_back(next(false)), ++used;
  while (used < photos * 90 / 100) unusable.push_back(next(false)), ++used;
  while (used < photos) ungrouped.push_back(next(false)), ++used;
  ScanSummaryDto s;
  s.totalPhotos = photos;
  s.groups = makeWireList(std::move(groups));
  s.screenshots = makeWireList(std::move(screenshots));
  s.unusable = makeWireList(std::move(unusable));
  s.ungrouped = makeWireList(std::move(ungrouped));
  return s;
}

}  // namespace zandel::bench
