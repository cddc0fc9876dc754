/*
 * Checks the summary's arithmetic and texts through plain function calls: bytes and counts by
 * category, the totals line, the percentages, two layout measures and the donut's arcs. The first
 * cases run small scan results through summaryNumbers and compare its fields; the others call a
 * formatting or geometry function with numbers. The arc cases compare with the same angle worked
 * out a second way by two small helpers placed before them.
 */
#include "screens/summary/summary_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "summary_fixture.h"

namespace zandel {
namespace {

using namespace zandel::testing;

TEST(SummaryNumbers, BurstsCountAsSimilarUntilTheyAreSplitOff) {
  const ScanSummaryDto summary = mixedSummary();
  const SummaryNumbers joined = summaryNumbers(summary, false);
  // Each photo of the fixture counts once, 880 bytes in all.
  EXPECT_EQ(joined.scannedBytes, 100 + 100 + 200 + 50 + 300 + 30 + 30 + 40 + 20 + 10);
  EXPECT_EQ(joined.exactSavings, 100);
  // A group saves its bytes without the keeper's: 50 in the similar pair, 30 + 30 in the burst.
  EXPECT_EQ(joined.similarSavings, 50 + 60);
  EXPECT_EQ(joined.burstSavings, 0);
  EXPECT_EQ(joined.similarGroups, 2);
  EXPECT_EQ(joined.similarPhotos, 5);
  EXPECT_EQ(joined.burstGroups, 0);

  // With bursts split off, 60 of the 110 bytes move to their own field.
  const SummaryNumbers split = summaryNumbers(summary, true);
  EXPECT_EQ(split.similarSavings, 50);
  EXPECT_EQ(split.burstSavings, 60);
  EXPECT_EQ(split.burstGroups, 1);
  EXPECT_EQ(split.burstPhotos, 3);
  EXPECT_EQ(split.exactSavings, 100);
  EXPECT_EQ(split.exactGroups, 1);
  EXPECT_EQ(split.screenshotBytes, 40);
  EXPECT_EQ(split.unusableBytes, 20);
  EXPECT_EQ(split.ungroupedCount, 2);
}

// The fault: a screenshot grouped with its copies is also listed with the
// screenshots, and its bytes counted twice in the total and the savings.
TEST(SummaryNumbers, AScreenshotInAGroupCountsOnce) {
  ScanSummaryDto s;
  PhotoDto keeper = photo(1, 400, true);
  PhotoDto copy = photo(2, 300);
  // Set before the lists are built, as both take copies of these two photos.
  keeper.isScreenshot = copy.isScreenshot = true;
  s.groups = makeWireList<GroupDto>({group(1, "similar", false, {keeper, copy})});
  s.screenshots = makeWireList<PhotoDto>({keeper, copy, photo(3, 50)});
  const SummaryNumbers n = summaryNumbers(s, false);
  EXPECT_EQ(n.scannedBytes, 400 + 300 + 50);
  EXPECT_EQ(n.similarSavings, 300);
  EXPECT_EQ(n.screenshotCount, 3);
  // The copy's bytes are the group's savings; the keeper's and the lone
  // screenshot's are the screenshots'.
  EXPECT_EQ(n.screenshotBytes, 400 + 50);
}

TEST(SummaryNumbers, AnEmptyResultWithoutListsIsAllZero) {
  const SummaryNumbers n = summaryNumbers(ScanSummaryDto{}, true);
  EXPECT_EQ(n.scannedBytes, 0);
  EXPECT_EQ(n.exactSavings, 0);
  EXPECT_EQ(n.ungroupedCount, 0);
}

TEST(SummaryTotals, UnderASecondOrTheRoundedDuration) {
  useEnglish();
  // 89.5 s rounds up to 90, so 1:30, and 1.4 s down to 0:01. NaN compares false with any limit and
  // has to end as 0:00.
  const std::pair<double, const char*> cases[] = {
      {0.4, "11 photos scanned (1.0 KB) in under a second"},
      {1.4, "11 photos scanned (1.0 KB) in 0:01"},
      {89.5, "11 photos scanned (1.0 KB) in 1:30"},
      {std::numeric_limits<double>::quiet_NaN(), "11 photos scanned (1.0 KB) in 0:00"},
  };
  ScanSummaryDto summary;
  summary.totalPhotos = 11;
  for (const auto& [seconds, text] : cases) {
    summary.elapsedSeconds = seconds;
    EXPECT_EQ(scannedTotalsText(summary, 1024), QString::fromUtf8(text)) << seconds;
  }
  summary.totalPhotos = 1;
  summary.elapsedSeconds = 0.2;
  EXPECT_EQ(scannedTotalsText(summary, 10), QStringLiteral("1 photo scanned (10 B) in under a second"));
}

TEST(SummaryPercent, OneDecimalBelowTenPercentOnly) {
  // The share before rounding picks the decimals: 996 of 10000 is 9.96, below ten, and reads 10.0,
  // while an exact ten reads 10. A total of 0 gives 0.0 without a division.
  const std::tuple<qint64, qint64, const char*> cases[] = {
      {3, 100, "3.0"}, {996, 10000, "10.0"}, {10, 100, "10"},   {42, 100, "42"},
      {0, 0, "0.0"},   {5, 0, "0.0"},        {75, 1000, "7.5"}, {100, 100, "100"},
  };
  for (const auto& [reclaimable, total, text] : cases)
    EXPECT_EQ(savingsPercentText(reclaimable, total), QString::fromUtf8(text)) << reclaimable << "/" << total;

  // Takes a percentage, not a fraction: 0.5 is half a percent.
  EXPECT_EQ(chipPercentText(0.5), QStringLiteral("<1"));
  EXPECT_EQ(chipPercentText(1), QStringLiteral("1"));
  EXPECT_EQ(chipPercentText(37.4), QStringLiteral("37"));

  EXPECT_EQ(rowShareText(5, 10000), QStringLiteral("<0.1"));
  EXPECT_EQ(rowShareText(50, 10000), QStringLiteral("0.5"));
  EXPECT_EQ(rowShareText(10, 100), QStringLiteral("10"));
}

TEST(SummaryLayout, DonutSizeAndContentInsetFollowTheWidth) {
  EXPECT_EQ(donutSizeForWidth(419), 132);
  EXPECT_EQ(donutSizeForWidth(420), 176);
  // The values fit content up to 720 wide: (1000 - 720) / 2 = 140, and 761 gives 20.5, cut to 20.
  EXPECT_EQ(summaryContentSideInset(760), 20);
  EXPECT_EQ(summaryContentSideInset(761), 20);
  EXPECT_EQ(summaryContentSideInset(1000), 140);
}

// A slow reference: the screen angle (degrees counter-clockwise from 3
// o'clock, as QPainter counts) of a point `clockwiseFromTop` radians round
// the dial from 12 o'clock.
double screenAngle(double clockwiseFromTop) {
  // Sine gives x here because the dial starts at the top: a quarter turn is (1, 0), 0 degrees.
  const double x = std::sin(clockwiseFromTop);
  const double y = std::cos(clockwiseFromTop);  // up
  double degrees = std::atan2(y, x) * 180 / M_PI;
  return degrees < 0 ? degrees + 360 : degrees;
}

// Brings angles into one turn, since clockwise arcs run below zero.
double normalised(double degrees) {
  degrees = std::fmod(degrees, 360);
  return degrees < 0 ? degrees + 360 : degrees;
}

TEST(DonutArcs, ClockwiseFromTheTopInQtAngles) {
  const double r = 50;
  // A quarter and a half of the total: the first runs from 12 to 3 o'clock
  // minus the gap, the second from 3 to 9 o'clock.
  const auto arcs = donutArcs(r, 400, {{100, Qt::red}, {0, Qt::green}, {200, Qt::blue}});
  ASSERT_EQ(arcs.size(), 2u);
  // 2.5 along a circle of radius 50 is 0.05 radians, about 2.86 degrees, taken off an arc's end.
  const double gapDegrees = 2.5 / r * 180 / M_PI;
  EXPECT_NEAR(arcs[0].startDegrees, 90, 1e-9);
  EXPECT_NEAR(arcs[0].spanDegrees, -(90 - gapDegrees), 1e-9);
  EXPECT_NEAR(normalised(arcs[1].startDegrees), screenAngle(M_PI / 2), 1e-9);
  EXPECT_NEAR(normalised(arcs[1].startDegrees + arcs[1].spanDegrees), screenAngle(3 * M_PI / 2 - 2.5 / r), 1e-9);
  EXPECT_EQ(arcs[1].color, QColor(Qt::blue));
}

TEST(DonutArcs, OneCategoryIsAClosedRingAndNoTotalDrawsNothing) {
  // Empty categories draw nothing and leave no gap.
  const auto alone = donutArcs(40, 250, {{0, Qt::red}, {250, Qt::blue}, {0, Qt::green}});
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_NEAR(alone[0].spanDegrees, -360, 1e-9);
  EXPECT_TRUE(donutArcs(40, 0, {{250, Qt::blue}}).empty());
}

}  // namespace
}  // namespace zandel
