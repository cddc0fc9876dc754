// The plain-text diagnostics report: a header about this installation, a
// privacy note, the previous unclean session when there was one, and the log
// files whole. Saved where the person chooses or staged for the share sheet;
// nothing is sent from here.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace zandel {

class AppLocalizations;

class DiagnosticsBundle {
 public:
  DiagnosticsBundle() = delete;

  static QCoro::Task<QString> build();
  // Writes the report to `path` (creating missing folders, replacing a file
  // there) and logs "diagnostics_saved"; returns `path`. Fails when the folder
  // or the file cannot be written.
  static QCoro::Task<QString> saveTo(QString path);
  // "zandel-diagnostics-YYYYMMDD-HHMM.txt" in local time (now by `Clock`).
  static QString suggestedFileName();
  static QString suggestedFileName(const QDateTime& localTime);
  // Replaces any staged report by a fresh one in `<logs>/share`; returns its path.
  static QCoro::Task<QString> stageForSharing(const AppLocalizations& localizations);
  // Deletes the staging folder; never fails.
  static QCoro::Task<> clearStaged();

  // `<logs>/share`, or `<support>/share` when the log was never set up.
  static QString stagingDirectory();
};

}  // namespace zandel
