// What the scanning view and the progress dialog say about a scan's progress:
// the status line, whether a bar can show how far it is, and the header.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "services/scan/scan_session.h"

namespace zandel {

class AppLocalizations;

// The status line of the scan screen; "preparing" without a total names the
// folder being prepared.
QString scanStatusText(const AppLocalizations& l, ScanPhase phase, qint64 at, qint64 total);
// How full the scan screen's bar is, or nothing for the spinner: only
// analyzing and preparing with a total of at least 1 have a bar.
std::optional<double> scanProgressFraction(ScanPhase phase, qint64 at, qint64 total);

// The progress dialog's status line: like the screen's, but preparing and
// every other phase read "Working...".
QString scanDialogStatusText(const AppLocalizations& l, ScanPhase phase, qint64 at, qint64 total);
// The dialog's bar: only analyzing with a total above 0.
std::optional<double> scanDialogProgressFraction(ScanPhase phase, qint64 at, qint64 total);

// "Analyzing photos in <folder>" for one root, "... in N folders" otherwise.
QString scanHeaderText(const AppLocalizations& l, const QStringList& roots);

}  // namespace zandel
