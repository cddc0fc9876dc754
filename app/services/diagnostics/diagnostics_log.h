// The application's one log: one compact JSON line per event in
// `<support>/logs/zandel.log`, with one rotated file beside it.
#pragma once

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

namespace zandel {

// Field maps keep the order in which the caller lists them.
using LogFields = QList<QPair<QString, QVariant>>;

class DiagnosticsLog {
 public:
  static DiagnosticsLog& instance();

  // Sets up the files and identifiers, writes the "session_start" header and
  // then the lines held back before it. Never fails; a failure switches the
  // log off for the run.
  QCoro::Task<> init();

  void event(const QString& name, const LogFields& fields = {}, const QString& level = QStringLiteral("info"));
  void warn(const QString& name, const LogFields& fields = {});
  // Logs a failure: `errorType`, `error`, `stack` (when given), then `fields`.
  void error(const QString& name, std::exception_ptr failure, const std::optional<QString>& stackTrace = std::nullopt,
             const LogFields& fields = {}, const QString& level = QStringLiteral("error"));
  // The same for a failure that is only known by its type name and text.
  void error(const QString& name, const QString& errorType, const QString& errorText,
             const std::optional<QString>& stackTrace = std::nullopt, const LogFields& fields = {},
             const QString& level = QStringLiteral("error"));

  QString installId() const { return installId_; }
  QString sessionId();
  // The log files that exist now: rotated file first, then the current one.
  QList<QFileInfo> logFiles() const;
  // The folder of the current file; absent before `init` set the files.
  std::optional<QString> directory() const;
  qint64 currentSizeBytes() const;
  // Deletes both files, replaces the install id and path salt, and writes the
  // header again when the log is ready.
  QCoro::Task<> clear();

  bool isReady() const { return ready_; }
  bool isDisabled() const { return disabled_; }

  // Forgets everything, as a new process would (tests).
  static void resetForTesting();

  // Exposed for tests of the exact line format.
  static QString condenseStackTrace(const QString& trace);

 private:
  DiagnosticsLog() = default;
  void emitLine(const QString& level, const QString& name, const LogFields& fields);
  void writeLine(const QString& line);
  void rotate();
  void writeSessionHeader();

  std::optional<QString> currentFile_;
  std::optional<QString> rotatedFile_;
  qint64 size_ = 0;
  QString installId_ = QStringLiteral("uninitialized");
  QString sessionId_;
  bool ready_ = false;
  bool disabled_ = false;
  QStringList pending_;
};

}  // namespace zandel
