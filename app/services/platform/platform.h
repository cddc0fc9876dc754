// What differs between Windows and Linux, behind one small interface so that
// services stay portable and tests can swap in a fake.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "services/platform/device_facts.h"

class QFile;
class QFileDevice;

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
  virtual bool syncToDisk(QFileDevice& file) = 0;
  // Renames `from` over `to`, replacing `to` when it exists.
  virtual bool replaceFile(const QString& from, const QString& to) = 0;
  // Renames `from` to `to` only while nothing exists at `to`, in one step.
  virtual bool renameWithoutReplacing(const QString& from, const QString& to);
  // Forces a folder's entries (a rename into it) to the disk.
  virtual bool syncFolder(const QString& folder);
  // Drops the cached contents of an open file, so reading it again reads the disk.
  virtual void forgetCachedContents(QFile& file);

  bool isWindows() const { return osName() == QLatin1String("windows"); }
  // Whether reading HEIC photos takes add-ons of the system (Windows: the
  // store's HEIF and HEVC extensions). Elsewhere the program reads them itself.
  bool heicNeedsAddOns() const { return isWindows(); }

  // Windows: the system folder (System32). Its tools are started by their
  // full path there, never looked up through the search path. Empty elsewhere.
  virtual QString systemFolder() const { return {}; }
  // The full path of a tool in the system folder; empty when there is none.
  QString systemTool(const QString& fileName) const;

  // Whether the volume root names a volume that is connected right now. May
  // block (an absent network share), so callers ask off the UI thread.
  virtual bool isVolumeConnected(const QString& root) const;

  // Systems with mount points. The mount point that holds `path` (symbolic
  // links resolved as far as the path exists).
  virtual std::optional<QString> mountPointOf(const QString& path) const;
  // The identity of the filesystem mounted at `mountPoint`: "serial:XXXX-XXXX"
  // for FAT volumes (as Windows shows them), "uuid:" and the UUID otherwise.
  virtual std::optional<QString> filesystemIdentity(const QString& mountPoint) const;
  // Bytes this user may still write on the filesystem holding `path`. May
  // block on a dead network mount.
  virtual std::optional<qint64> filesystemFreeBytes(const QString& path) const;

  // Machine and process facts; absent when the system does not tell.
  virtual std::optional<DeviceFacts> deviceFacts() const { return std::nullopt; }
  virtual std::optional<int> batteryLevel() const { return std::nullopt; }
  virtual std::optional<BatteryState> batteryState() const { return std::nullopt; }
  virtual std::optional<bool> batterySaver() const { return std::nullopt; }
  virtual std::optional<ProcessMemory> processMemory() const { return std::nullopt; }
  // Whether the desktop wants animations shown; absent when it does not say.
  virtual QCoro::Task<std::optional<bool>> animationsEnabled() { co_return std::nullopt; }

  static Platform& instance();
  // Installs a replacement (tests); nullptr restores the real platform.
  static void setInstanceForTesting(Platform* platform);
};

// The implementation for the machine the program was built for.
std::unique_ptr<Platform> makeNativePlatform();

}  // namespace zandel
