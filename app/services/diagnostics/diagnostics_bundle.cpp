/*
 * Assembles the diagnostics report as one string in memory and writes it to disk. The report is
 * built from the package, the platform, the previous session's record and the log files; saving
 * writes that text to a given path, and staging empties its own folder before saving there under a
 * suggested name. The log singleton supplies the identifiers, the files to include and the folder
 * that holds the staging folder.
 */
#include "services/diagnostics/diagnostics_bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QThread>

#include <chrono>
#include <stdexcept>

#include "services/app_info/package_info.h"
#include "services/core/clock.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "services/platform/platform.h"
#include "services/storage/app_paths.h"

namespace zandel {
namespace {

// Labels are padded to one column so the values line up.
QString headerLine(const char* label, const QString& value) {
  // "Locale:" has 7 characters and gets 8 spaces. A label longer than 15 would not be cut, but its
  // value would leave the column.
  return QString::fromLatin1(label).leftJustified(15, u' ') + value + u'\n';
}

QString recordValueText(const QVariant& value) {
  // An absent value is spelled out, so its line does not simply end after the colon.
  if (!value.isValid() || value.isNull()) return QStringLiteral("null");
  return value.toString();
}

}  // namespace

QCoro::Task<QString> DiagnosticsBundle::build() {
  const PackageInfo& package = PackageInfo::current();
  // The version decides for both values: when it is empty, the build number is shown as unknown
  // too, whatever it holds.
  const bool packageKnown = !package.version.isEmpty();
  const QString version = packageKnown ? package.version : QStringLiteral("unknown");
  const QString buildNumber = packageKnown ? package.buildNumber : QStringLiteral("unknown");
  DiagnosticsLog& log = DiagnosticsLog::instance();

  QString out;
  out += QStringLiteral("Zandel diagnostics report\n");
  out += QString(29, u'=') + u'\n';
  out += headerLine("Generated:", formatUtcTimestamp(Clock::now()) + QStringLiteral(" (UTC)"));
  out += headerLine("App version:", version + QStringLiteral(" (") + buildNumber + u')');
  out += headerLine("Commit:", package.commit);
  out += headerLine("Platform:", Platform::instance().osName() + u' ' + Platform::instance().osVersion());
  out += headerLine("Locale:", QLocale::system().name());
  out += headerLine("Processors:", QString::number(QThread::idealThreadCount()));
  out += headerLine("Install id:", log.installId());
  out += headerLine("Session id:", log.sessionId());
  out += u'\n';
  out += QStringLiteral(
      "File and folder paths in this report are replaced with a one-way\n"
      "token (for example #a1b2c3d4.heic~5), which records only the file\n"
      "extension and how deep the folder was. No file name, folder name,\n"
      "photo, thumbnail or EXIF data is included anywhere in\n"
      "this file.\n");
  out += u'\n';

  if (const auto& previous = SessionBreadcrumb::instance().previous()) {
    out += QStringLiteral("-- Previous session ended unexpectedly ") + QString(24, u'-') + u'\n';
    for (const auto& [key, value] : *previous) out += key + QStringLiteral(": ") + recordValueText(value) + u'\n';
    out += u'\n';
  }

  // The files come as the log orders them, the rotated one before the current one, so older
  // entries stand above newer ones.
  const QList<QFileInfo> files = log.logFiles();
  if (files.isEmpty()) {
    out += QStringLiteral("-- Log ") + QString(55, u'-') + u'\n';
    out += QStringLiteral("(no log entries recorded yet)\n");
  }
  for (const QFileInfo& info : files) {
    out += QStringLiteral("-- Log: ") + info.fileName() + u' ' + QString(28, u'-') + u'\n';
    QFile file(info.absoluteFilePath());
    // A file that cannot be opened costs only its own section: the reason is put in its place and
    // the report goes on.
    if (file.open(QIODevice::ReadOnly)) {
      out += QString::fromUtf8(file.readAll()) + u'\n';
    } else {
      out += QStringLiteral("(could not be read: ") + file.errorString() + QStringLiteral(")\n");
    }
    out += u'\n';
  }
  co_return out;
}

QCoro::Task<QString> DiagnosticsBundle::saveTo(QString path) {
  // The text is complete before "diagnostics_saved" is logged below, so a report does not contain
  // the entry about its own saving.
  const QString report = co_await build();
  const QFileInfo target(path);
  if (!QDir().mkpath(target.absolutePath())) {
    throw std::runtime_error("could not create the folder " + target.absolutePath().toStdString());
  }
  // Written beside the target and renamed over it, so a failed write never
  // leaves half a report where the person asked for one.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
  const QByteArray bytes = report.toUtf8();
  // Buffered data can still fail on its way to disk, so commit is checked as well as write. When
  // either fails, QSaveFile discards its temporary file and a report already at the path stays as
  // it was.
  if (file.write(bytes) != bytes.size() || !file.commit()) throw std::runtime_error(file.errorString().toStdString());
  DiagnosticsLog::instance().event(QStringLiteral("diagnostics_saved"),
                                   {{QStringLiteral("bytes"), qint64(report.size())}});
  co_return path;
}

QString DiagnosticsBundle::suggestedFileName() {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  // QDateTime reads the milliseconds since the epoch as local time, which is what the name shows.
  return suggestedFileName(QDateTime::fromMSecsSinceEpoch(sinceEpoch.count()));
}

QString DiagnosticsBundle::suggestedFileName(const QDateTime& localTime) {
  const QDate date = localTime.date();
  const QTime time = localTime.time();
  // Padding turns month 3 into 03 and hour 9 into 09, so names with four-digit years have one
  // length and sort by time. Two reports from the same minute get the same name.
  return QStringLiteral("zandel-diagnostics-%1%2%3-%4%5.txt")
      .arg(date.year())
      .arg(date.month(), 2, 10, QChar(u'0'))
      .arg(date.day(), 2, 10, QChar(u'0'))
      .arg(time.hour(), 2, 10, QChar(u'0'))
      .arg(time.minute(), 2, 10, QChar(u'0'));
}

QString DiagnosticsBundle::stagingDirectory() {
  // The log's folder is known only once init has set the file paths. This method just composes a
  // path; stageForSharing creates the folder.
  const std::optional<QString> logs = DiagnosticsLog::instance().directory();
  return QDir(logs ? *logs : AppPaths::supportRoot()).filePath(QStringLiteral("share"));
}

QCoro::Task<QString> DiagnosticsBundle::stageForSharing(const AppLocalizations& /*localizations*/) {
  // Names differ from minute to minute, so without this step earlier reports would pile up beside
  // the new one.
  co_await clearStaged();
  const QString folder = stagingDirectory();
  if (!QDir().mkpath(folder)) throw std::runtime_error("could not create the folder " + folder.toStdString());
  auto save = saveTo(QDir(folder).filePath(suggestedFileName()));
  co_return co_await std::move(save);
}

QCoro::Task<> DiagnosticsBundle::clearStaged() {
  try {
    const QString folder = stagingDirectory();
    // The result is ignored, so a file that cannot be deleted does not stop stageForSharing, which
    // waits for this first.
    if (QFileInfo::exists(folder)) QDir(folder).removeRecursively();
  } catch (...) {
    // Best effort: a staged report left behind is replaced by the next one.
  }
  co_return;
}

}  // namespace zandel
