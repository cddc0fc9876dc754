// What differs between Windows and Linux, behind one small interface so that
// services stay portable and tests can swap in a fake.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QFile;

namespace zandel {

struct ProcessResult {
  enum class Status { NotStarted, TimedOut, Exited };
  Status status = Status::NotStarted;
  int exitCode = -1;
  QByteArray standardOutput;
  QByteArray standardError;

  bool ok() const { return status == Status::Exited && exitCode == 0; }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Runs a child process to its end or until the time limit; a process that
  // runs over is killed and reported as timed out.
  virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments, int timeoutMs) = 0;
  // Starts a child process that is not waited for.
  virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;

  virtual std::optional<QString> environment(const QString& name) const = 0;

  // "windows" or "linux", and the operating system's own version text.
  virtual QString osName() const = 0;
  virtual QString osVersion() const = 0;
  virtual Qt::CaseSensitivity pathCaseSensitivity() const = 0;

  // Forces a written file's contents to the disk.
  virtual bool syncToDisk(QFile& file) = 0;
  // Renames `from` over `to`, replacing `to` when it exists.
  virtual bool replaceFile(const QString& from, const QString& to) = 0;

  static Platform& instance();
  // Installs a replacement (tests); nullptr restores the real platform.
  static void setInstanceForTesting(Platform* platform);
};

// The implementation for the machine the program was built for.
std::unique_ptr<Platform> makeNativePlatform();

}  // namespace zandel
