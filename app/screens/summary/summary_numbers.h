// What the scan summary shows, worked out from the scan's result and the
// settings in force: the savings per category, the breakdown counts and the
// text forms of durations and shares. Plain functions, no widgets.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

#include "wire/scan_summary_dto.h"

namespace zandel {

struct SummaryNumbers {
  std::int64_t scannedBytes = 0;
  std::int64_t exactSavings = 0;
  std::int64_t similarSavings = 0;
  std::int64_t burstSavings = 0;
  std::int64_t screenshotBytes = 0;
  std::int64_t unusableBytes = 0;
  std::int64_t exactGroups = 0;
  std::int64_t exactPhotos = 0;
  std::int64_t similarGroups = 0;
  std::int64_t similarPhotos = 0;
  std::int64_t burstGroups = 0;
  std::int64_t burstPhotos = 0;
  std::int64_t screenshotCount = 0;
  std::int64_t unusableCount = 0;
  std::int64_t ungroupedCount = 0;
};

// Bursts count as similar groups unless `splitBursts` sets them apart.
SummaryNumbers summaryNumbers(const ScanSummaryDto& summary, bool splitBursts);

// The totals line: under a second below 1 s, else the duration rounded to the
// nearest whole second (a value that is not a number takes that road too).
QString scannedTotalsText(const ScanSummaryDto& summary, std::int64_t scannedBytes);

// The reclaimable share in the donut's centre: one decimal below 10 %, none
// from there on ("3.0", "10.0", "42").
QString savingsPercentText(std::int64_t reclaimableBytes, std::int64_t totalBytes);
// A chip's share of the reclaimable bytes: "<1" below 1 %, else whole ("37").
QString chipPercentText(double percent);
// A stat row's share of the scanned bytes: "<0.1", "0.5", "12" (no "%").
QString rowShareText(std::int64_t bytes, std::int64_t totalBytes);

// The donut's edge for the width the card's chart block may take.
int donutSizeForWidth(int availableWidth);
inline constexpr int kWideChartMinWidth = 420;

// One painted segment of the donut in QPainter's terms: degrees,
// counter-clockwise from 3 o'clock.
struct DonutArc {
  double startDegrees = 0;
  double spanDegrees = 0;  // negative: clockwise on screen
  QColor color;
};

struct DonutCategory {
  std::int64_t bytes = 0;
  QColor color;
};

// The segments for categories going clockwise from the top, each a share of
// `totalBytes`, with a gap of 2.5 px of arc at the end of each when there are
// two or more with bytes; one category gives a closed ring.
std::vector<DonutArc> donutArcs(double radius, std::int64_t totalBytes, const std::vector<DonutCategory>& categories);

// Side inset of the summary's content: the content is 720 px wide once the
// width exceeds 760 px, else the sides keep 20 px.
int summaryContentSideInset(int width);

}  // namespace zandel
