#include "screens/scan/scan_status.h"

#include <algorithm>

#include "l10n/app_localizations.h"

namespace zandel {
namespace {

std::optional<double> fraction(qint64 at, qint64 total) { return std::clamp(double(at) / double(total), 0.0, 1.0); }

}  // namespace

QString scanStatusText(const AppLocalizations& l, const QString& phase, qint64 at, qint64 total) {
  if (phase == QLatin1String("preparing")) {
    return total < 1 ? l.scanScreenPreparingSource(l.scanScreenSourceFolder())
                     : l.scanScreenPreparingProgress(at, total);
  }
  if (phase == QLatin1String("scanning")) return l.scanScreenScanningFolders();
  if (phase == QLatin1String("analyzing")) {
    return total < 1 ? l.scanScreenAnalyzingPhotos() : l.scanScreenAnalyzingProgress(at, total);
  }
  if (phase == QLatin1String("grouping")) return l.scanScreenGrouping();
  return l.scanScreenWorking();
}

std::optional<double> scanProgressFraction(const QString& phase, qint64 at, qint64 total) {
  if ((phase == QLatin1String("analyzing") || phase == QLatin1String("preparing")) && total >= 1) {
    return fraction(at, total);
  }
  return std::nullopt;
}

QString scanDialogStatusText(const AppLocalizations& l, const QString& phase, qint64 at, qint64 total) {
  if (phase == QLatin1String("preparing")) return l.scanScreenWorking();
  return scanStatusText(l, phase, at, total);
}

std::optional<double> scanDialogProgressFraction(const QString& phase, qint64 at, qint64 total) {
  if (phase == QLatin1String("analyzing") && total > 0) return fraction(at, total);
  return std::nullopt;
}

QString scanHeaderText(const AppLocalizations& l, const QStringList& roots) {
  if (roots.size() == 1) return l.scanScreenAnalyzingInFolder(roots.first());
  return l.scanScreenAnalyzingInFolders(roots.size());
}

}  // namespace zandel
