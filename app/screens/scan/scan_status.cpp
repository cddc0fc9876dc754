/*
 * Turns a scan phase and its at/total counts into display text or a bar value, keeping no state.
 * The dialog's text function answers preparing itself with the general working text and hands the
 * other phases to scanStatusText. A total below 1 counts as unknown, so the texts drop the numbers
 * and the bar functions return nullopt before any division.
 */
#include "screens/scan/scan_status.h"

#include <algorithm>

#include "l10n/app_localizations.h"

namespace zandel {
namespace {

// Needs a total of at least 1, which both callers check: 0 of 0 would be NaN, and clamp lets that
// through. 3 of 4 gives 0.75; 12 of 10 is held at 1.0.
std::optional<double> fraction(qint64 at, qint64 total) { return std::clamp(double(at) / double(total), 0.0, 1.0); }

}  // namespace

QString scanStatusText(const AppLocalizations& l, ScanPhase phase, qint64 at, qint64 total) {
  switch (phase) {
    case ScanPhase::preparing:
      return total < 1 ? l.scanScreenPreparingSource(l.scanScreenSourceFolder())
                       : l.scanScreenPreparingProgress(at, total);
    case ScanPhase::scanning:
      return l.scanScreenScanningFolders();
    case ScanPhase::analyzing:
      return total < 1 ? l.scanScreenAnalyzingPhotos() : l.scanScreenAnalyzingProgress(at, total);
    case ScanPhase::grouping:
      return l.scanScreenGrouping();
    case ScanPhase::other:
      break;
  }
  return l.scanScreenWorking();
}

std::optional<double> scanProgressFraction(ScanPhase phase, qint64 at, qint64 total) {
  if ((phase == ScanPhase::analyzing || phase == ScanPhase::preparing) && total >= 1) return fraction(at, total);
  return std::nullopt;
}

QString scanDialogStatusText(const AppLocalizations& l, ScanPhase phase, qint64 at, qint64 total) {
  if (phase == ScanPhase::preparing) return l.scanScreenWorking();
  return scanStatusText(l, phase, at, total);
}

std::optional<double> scanDialogProgressFraction(ScanPhase phase, qint64 at, qint64 total) {
  if (phase == ScanPhase::analyzing && total > 0) return fraction(at, total);
  return std::nullopt;
}

QString scanHeaderText(const AppLocalizations& l, const QStringList& roots) {
  if (roots.size() == 1) return l.scanScreenAnalyzingInFolder(roots.first());
  // An empty list lands here too, with a count of 0.
  return l.scanScreenAnalyzingInFolders(roots.size());
}

}  // namespace zandel
