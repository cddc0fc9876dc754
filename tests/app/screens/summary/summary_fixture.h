// Small scan results for the summary's tests, built in a line each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/screens/screen_test_support.h"
#include "wire/scan_summary_dto.h"

namespace zandel::testing {

inline PhotoDto photo(std::int64_t id, std::int64_t bytes, bool keeper = false) {
  PhotoDto p;
  p.id = id;
  p.path = "/photos/p" + std::to_string(id) + ".jpg";
  p.sizeBytes = bytes;
  p.suggestedKeep = keeper;
  return p;
}

inline GroupDto group(std::int64_t id, std::string kind, bool burst, std::vector<PhotoDto> photos) {
  GroupDto g;
  g.id = id;
  g.kind = std::move(kind);
  g.isBurst = burst;
  g.photos = makeWireList(std::move(photos));
  return g;
}

// One exact group (100 + 100, keeper first), one similar group (200 + 50)
// and one burst (300 + 30 + 30), 40 bytes of screenshots, 20 of unusable
// photos and 10 ungrouped.
inline ScanSummaryDto mixedSummary() {
  ScanSummaryDto s;
  s.totalPhotos = 11;
  s.groups = makeWireList<GroupDto>({
      group(1, "exact_duplicate", false, {photo(1, 100, true), photo(2, 100)}),
      group(2, "similar", false, {photo(3, 200, true), photo(4, 50)}),
      group(3, "similar", true, {photo(5, 300, true), photo(6, 30), photo(7, 30)}),
  });
  s.screenshots = makeWireList<PhotoDto>({photo(8, 40)});
  s.unusable = makeWireList<PhotoDto>({photo(9, 20)});
  s.ungrouped = makeWireList<PhotoDto>({photo(10, 5), photo(11, 5)});
  s.elapsedSeconds = 3;
  return s;
}

}  // namespace zandel::testing
