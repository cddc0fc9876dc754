// Equality and hashing of the engine records: fields by value, list fields by
// identity.
#include "wire/group_dto.h"
#include "wire/photo_dto.h"
#include "wire/scan_event_dto.h"
#include "wire/scan_summary_dto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace zandel {
namespace {

PhotoDto samplePhoto() {
  return PhotoDto{.id = 3, .path = "/p.jpg", .sizeBytes = 10, .blurVariance = 0.0, .takenAt = 5, .decision = "keep"};
}

TEST(WireRecordsTest, PhotoEqualityAndHash) {
  const PhotoDto a = samplePhoto();
  PhotoDto same = samplePhoto();
  EXPECT_EQ(a, same);
  EXPECT_EQ(std::hash<PhotoDto>{}(a), std::hash<PhotoDto>{}(same));

  PhotoDto otherDecision = samplePhoto();
  otherDecision.decision = "delete";
  EXPECT_NE(a, otherDecision);
  PhotoDto undecided = samplePhoto();
  // An empty optional must differ from a set one, so "no decision yet" is never taken for "keep".
  undecided.decision.reset();
  EXPECT_NE(a, undecided);

  // Numeric comparison: -0.0 equals 0.0 (and hashes alike), NaN equals nothing.
  PhotoDto negativeZero = samplePhoto();
  negativeZero.blurVariance = -0.0;
  EXPECT_EQ(a, negativeZero);
  // Equal records must hash alike or a hash set would miss them. 0.0 and -0.0 differ in their sign
  // bit, so hashing the raw bytes of the double would break this.
  EXPECT_EQ(std::hash<PhotoDto>{}(a), std::hash<PhotoDto>{}(negativeZero));
  PhotoDto notANumber = samplePhoto();
  notANumber.blurVariance = std::nan("");
  // Comparing the object with itself shows that equality takes no shortcut for the same address.
  EXPECT_NE(notANumber, notANumber);

  std::unordered_set<PhotoDto> keyed{a, otherDecision};
  // `same` is a separate object, so it is found through its hash and then by field equality with
  // `a`.
  EXPECT_EQ(keyed.count(same), 1u);
}

TEST(WireRecordsTest, ListFieldsCompareByIdentity) {
  // Made once and handed to two groups; equalContents gets a second list with an equal photo in
  // it.
  const auto photos = makeWireList<PhotoDto>({samplePhoto()});
  const GroupDto a{.id = 1, .kind = "similar", .photos = photos};
  const GroupDto sameList{.id = 1, .kind = "similar", .photos = photos};
  const GroupDto equalContents{.id = 1, .kind = "similar", .photos = makeWireList<PhotoDto>({samplePhoto()})};
  EXPECT_EQ(a, sameList);
  EXPECT_EQ(std::hash<GroupDto>{}(a), std::hash<GroupDto>{}(sameList));
  EXPECT_NE(a, equalContents);

  ScanSummaryDto s1{.totalPhotos = 1, .groups = makeWireList<GroupDto>()};
  ScanSummaryDto s2 = s1;  // a copy shares the lists
  EXPECT_EQ(s1, s2);
  // The new list is as empty as the old one, but it is another list, so the summaries part.
  s2.groups = makeWireList<GroupDto>();
  EXPECT_NE(s1, s2);
}

TEST(WireRecordsTest, ScanEventVariants) {
  // One summary serves the done events below, because summaries with separately made lists would
  // compare unequal.
  const ScanSummaryDto summary{.totalPhotos = 2};
  EXPECT_EQ(ScanEventDto::progress("grouping", 1, 2), ScanEventDto::progress("grouping", 1, 2));
  EXPECT_NE(ScanEventDto::progress("grouping", 1, 2), ScanEventDto::progress("grouping", 2, 2));
  EXPECT_NE(ScanEventDto::progress("grouping", 0, 0), ScanEventDto::done(summary));
  EXPECT_EQ(ScanEventDto::done(summary), ScanEventDto::done(summary));
  EXPECT_EQ(std::hash<ScanEventDto>{}(ScanEventDto::done(summary)),
            std::hash<ScanEventDto>{}(ScanEventDto::done(summary)));
}

}  // namespace
}  // namespace zandel
