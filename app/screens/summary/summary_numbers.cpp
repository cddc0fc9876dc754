/*
 * Turns a scan result into the figures, texts and chart geometry of the summary. summaryNumbers()
 * walks the groups first and the loose lists after, using sets of photo ids to keep a photo that
 * appears in several lists from being added twice to the scanned total. The other functions are
 * independent of one another and keep no state; they format or measure values passed in by the
 * caller.
 */
#include "screens/summary/summary_numbers.h"

#include <QtMath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

#include "l10n/app_localizations_ext.h"
#include "utils/formatters.h"

namespace zandel {

namespace {

// Lets callers loop over an absent list as if it were empty. The result is a reference into the
// list, so the list must outlive it.
template <class T>
const std::vector<T>& items(const WireList<T>& list) {
  static const std::vector<T> empty;
  return list ? *list : empty;
}

std::int64_t bytesOf(const std::vector<PhotoDto>& photos) {
  std::int64_t sum = 0;
  for (const PhotoDto& photo : photos) sum += photo.sizeBytes;
  return sum;
}

// Sums what goes if the suggested keepers stay: sizes 5, 4 and 3 with the 5 kept give 7.
std::int64_t groupSavings(const GroupDto& group) {
  std::int64_t sum = 0;
  for (const PhotoDto& photo : items(group.photos)) {
    if (!photo.suggestedKeep) sum += photo.sizeBytes;
  }
  return sum;
}

// The choice is made before rounding, so 9.96 becomes "10.0" while 10 becomes "10".
QString oneDecimalOrWhole(double percent) {
  return percent < 10 ? QString::number(percent, 'f', 1) : QString::number(percent, 'f', 0);
}

}  // namespace

SummaryNumbers summaryNumbers(const ScanSummaryDto& summary, bool splitBursts) {
  SummaryNumbers n;
  std::int64_t allSavings = 0;
  // A screenshot in a group is listed with the screenshots too: its bytes
  // count once in the total, and once in the savings (in its group's unless
  // it is the group's keeper).
  std::unordered_set<std::int64_t> scanned;
  std::unordered_set<std::int64_t> saved;
  const auto scan = [&](const PhotoDto& photo) {
    if (scanned.insert(photo.id).second) n.scannedBytes += photo.sizeBytes;
  };
  for (const GroupDto& group : items(summary.groups)) {
    const std::int64_t savings = groupSavings(group);
    const auto photos = static_cast<std::int64_t>(items(group.photos).size());
    for (const PhotoDto& photo : items(group.photos)) {
      scan(photo);
      // Must be complete before the screenshots are read, as they are checked against it.
      if (!photo.suggestedKeep) saved.insert(photo.id);
    }
    allSavings += savings;
    if (group.kind == "exact_duplicate") {
      ++n.exactGroups;
      n.exactPhotos += photos;
    }
    if (group.kind != "similar") continue;
    if (splitBursts && group.isBurst) {
      ++n.burstGroups;
      n.burstPhotos += photos;
      n.burstSavings += savings;
    } else {
      ++n.similarGroups;
      n.similarPhotos += photos;
      n.similarSavings += savings;
    }
  }
  // Savings of groups of any kind other than "similar" end up here, because this is what remains
  // of the total.
  n.exactSavings = allSavings - n.similarSavings - n.burstSavings;
  for (const PhotoDto& photo : items(summary.screenshots)) {
    scan(photo);
    // A screenshot of 3 bytes that its group would remove is already in that group's savings and
    // is skipped; one that is the keeper, or is in no group, is added.
    if (!saved.contains(photo.id)) n.screenshotBytes += photo.sizeBytes;
  }
  n.unusableBytes = bytesOf(items(summary.unusable));
  n.screenshotCount = static_cast<std::int64_t>(items(summary.screenshots).size());
  n.unusableCount = static_cast<std::int64_t>(items(summary.unusable).size());
  n.ungroupedCount = static_cast<std::int64_t>(items(summary.ungrouped).size());
  for (const auto* list : {&summary.unusable, &summary.ungrouped}) {
    for (const PhotoDto& photo : items(*list)) scan(photo);
  }
  return n;
}

QString scannedTotalsText(const ScanSummaryDto& summary, std::int64_t scannedBytes) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const double seconds = summary.elapsedSeconds;
  // Comparing with NaN is false, so such a value passes on to the rounding below.
  if (seconds < 1)
    return l10n.scanSummaryScreenScannedSummaryUnderASecond(summary.totalPhotos, formatBytes(scannedBytes));
  // std::round takes halves away from zero; a NaN or a huge value shows 0:00.
  const double rounded = std::round(seconds);
  const qint64 whole = std::isfinite(rounded) && rounded < 1e12 ? static_cast<qint64>(rounded) : 0;
  return l10n.scanSummaryScreenScannedSummary(summary.totalPhotos, formatBytes(scannedBytes),
                                              formatElapsed(std::chrono::seconds(whole)));
}

// The total may be zero, which gives "0.0". Results are held within 0 to 100, and a ratio of
// 0.0996 still shows as "10.0" because the unrounded ratio picks the format.
QString savingsPercentText(std::int64_t reclaimableBytes, std::int64_t totalBytes) {
  const double ratio = totalBytes >= 1 ? static_cast<double>(reclaimableBytes) / static_cast<double>(totalBytes) : 0.0;
  const double percent = std::clamp(100 * ratio, 0.0, 100.0);
  return ratio < 0.1 ? QString::number(percent, 'f', 1) : QString::number(percent, 'f', 0);
}

QString chipPercentText(double percent) {
  return percent >= 1 ? QString::number(percent, 'f', 0) : QStringLiteral("<1");
}

// The total must not be zero. A share of 0 bytes reads "<0.1".
QString rowShareText(std::int64_t bytes, std::int64_t totalBytes) {
  const double percent = static_cast<double>(bytes) / static_cast<double>(totalBytes) * 100;
  return percent < 0.1 ? QStringLiteral("<0.1") : oneDecimalOrWhole(percent);
}

int donutSizeForWidth(int availableWidth) { return availableWidth >= kWideChartMinWidth ? 176 : 132; }

std::vector<DonutArc> donutArcs(double radius, std::int64_t totalBytes, const std::vector<DonutCategory>& categories) {
  std::vector<DonutArc> arcs;
  if (totalBytes < 1 || radius <= 0) return arcs;
  const auto drawn =
      std::count_if(categories.begin(), categories.end(), [](const DonutCategory& c) { return c.bytes > 0; });
  // An arc of 2.5 px spans 2.5 / radius radians: 0.05 at radius 50.
  const double gap = drawn >= 2 ? 2.5 / radius : 0.0;
  // Radians clockwise from the top, as the person reads the chart.
  double clockwise = 0;
  for (const DonutCategory& category : categories) {
    if (category.bytes <= 0) continue;
    const double sweep = static_cast<double>(category.bytes) / static_cast<double>(totalBytes) * 2 * M_PI;
    // A sweep smaller than the gap becomes an empty arc; a negative length would run backwards.
    const double length = std::clamp(sweep - gap, 0.0, sweep);
    // QPainter counts counter-clockwise from 3 o'clock: the top is +90°, and
    // going clockwise is a negative span.
    arcs.push_back({90.0 - qRadiansToDegrees(clockwise), -qRadiansToDegrees(length), category.color});
    // Advances by the full sweep, not the shortened length, so gaps don't shift later segments.
    // With shares of 75 and 25 out of 100, the second starts at 90 - 270 = -180 degrees.
    clockwise += sweep;
  }
  return arcs;
}

// The two cases meet without a jump: 761 gives 41 / 2 = 20, and 1000 gives 140.
int summaryContentSideInset(int width) { return width > 760 ? (width - 720) / 2 : 20; }

}  // namespace zandel
