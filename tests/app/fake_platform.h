// A platform whose answers a test sets: everything not set is answered by the
// real platform of the machine. Installed for the lifetime of the object.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "services/platform/platform.h"

namespace zandel::testing {

class FakePlatform : public Platform {
 public:
  struct Call {
    QString program;
    QStringList arguments;
    int timeoutMs = 0;
  };
  using RunHandler = std::function<QCoro::Task<ProcessResult>(const Call&)>;

  FakePlatform();
  ~FakePlatform() override;

  // Pretends to be Windows: "windows", case-insensitive paths, a System32 folder.
  void pretendWindows();

  std::optional<QString> os;
  QHash<QString, std::optional<QString>> environmentValues;  // a name mapped to nullopt is unset
  RunHandler onRun;
  std::function<bool(const QString&)> volumeConnected;
  std::function<std::optional<qint64>(const QString&)> freeBytes;
  std::optional<QString> system;
  std::function<std::optional<DeviceFacts>()> device;
  std::optional<int> level;
  std::optional<BatteryState> state;
  std::optional<bool> saver;
  std::optional<ProcessMemory> memory = ProcessMemory{300 * 1024 * 1024, 400 * 1024 * 1024};

  QList<Call> calls() const;
  // The file steps asked for, in order: "sync <file>", "rename <from> <to>", "sync folder <folder>", "reread <file>";
  // read it once the work has finished.
  QStringList fileSteps;

  QCoro::Task<ProcessResult> run(QString program, QStringList arguments, int timeoutMs) override;
  bool startDetached(const QString& program, const QStringList& arguments) override;
  std::optional<QString> environment(const QString& name) const override;
  QString osName() const override;
  QString osVersion() const override;
  Qt::CaseSensitivity pathCaseSensitivity() const override;
  bool syncToDisk(QFileDevice& file) override;
  bool replaceFile(const QString& from, const QString& to) override;
  bool renameWithoutReplacing(const QString& from, const QString& to) override;
  bool syncFolder(const QString& folder) override;
  void forgetCachedContents(QFile& file) override;
  QString systemFolder() const override;
  bool isVolumeConnected(const QString& root) const override;
  std::optional<QString> mountPointOf(const QString& path) const override;
  std::optional<QString> filesystemIdentity(const QString& mountPoint) const override;
  std::optional<qint64> filesystemFreeBytes(const QString& path) const override;
  std::optional<DeviceFacts> deviceFacts() const override;
  std::optional<int> batteryLevel() const override { return level; }
  std::optional<BatteryState> batteryState() const override { return state; }
  std::optional<bool> batterySaver() const override { return saver; }
  std::optional<ProcessMemory> processMemory() const override { return memory; }

 private:
  void recordFileStep(const QString& step);

  std::unique_ptr<Platform> native_;
  mutable QMutex mutex_;
  QList<Call> calls_;
};

ProcessResult exited(int exitCode, const QByteArray& output = {});
ProcessResult timedOut();
ProcessResult notStarted();

}  // namespace zandel::testing
