/*
 * Stands between the code under test and the machine: queries the test has given an answer or
 * handler for use that, and the rest go to the native platform. File operations do reach the disk,
 * and those that note a step do so before the native call, so a failed one is listed too. One
 * mutex guards both the call list and the step list, while the settable fields are read without
 * it, so set them before other threads start work.
 */
#include "app/fake_platform.h"

#include <QFile>

#include <QMutexLocker>

namespace zandel::testing {

// The initialiser builds native_ before the body installs this object, so whoever reaches it
// through the instance finds native_ ready.
FakePlatform::FakePlatform() : native_(makeNativePlatform()) { Platform::setInstanceForTesting(this); }

// No earlier instance is remembered or put back, so two of these objects alive at once do not
// nest.
FakePlatform::~FakePlatform() { Platform::setInstanceForTesting(nullptr); }

void FakePlatform::pretendWindows() {
  os = QStringLiteral("windows");
  system = QStringLiteral("C:\\Windows\\System32");
}

QList<FakePlatform::Call> FakePlatform::calls() const {
  QMutexLocker lock(&mutex_);
  return calls_;
}

QCoro::Task<ProcessResult> FakePlatform::run(QString program, QStringList arguments, int timeoutMs) {
  const Call call{program, arguments, timeoutMs};
  {
    // The lock must end before the co_await below: a handler that asks for calls() would otherwise
    // deadlock, since QMutex is not recursive.
    QMutexLocker lock(&mutex_);
    calls_.append(call);
  }
  // No real process is started without a handler, yet the call has already been recorded.
  if (!onRun) co_return notStarted();
  co_return co_await onRun(call);
}

bool FakePlatform::startDetached(const QString& program, const QStringList& arguments) {
  return native_->startDetached(program, arguments);
}

std::optional<QString> FakePlatform::environment(const QString& name) const {
  // A stored nullopt is returned as it is, which hides a variable the machine really has; only a
  // name missing from the hash reaches native_.
  if (const auto it = environmentValues.constFind(name); it != environmentValues.cend()) return *it;
  return native_->environment(name);
}

QString FakePlatform::osName() const { return os.value_or(native_->osName()); }

QString FakePlatform::osVersion() const { return native_->osVersion(); }

Qt::CaseSensitivity FakePlatform::pathCaseSensitivity() const {
  // An unset os compares unequal to "windows", so it keeps the machine's own rule, as does any
  // other name.
  return os == QLatin1String("windows") ? Qt::CaseInsensitive : native_->pathCaseSensitivity();
}

// File steps come from worker threads, several at once.
void FakePlatform::recordFileStep(const QString& step) {
  QMutexLocker lock(&mutex_);
  fileSteps << step;
}

bool FakePlatform::syncToDisk(QFileDevice& file) {
  recordFileStep(QStringLiteral("sync ") + file.fileName());
  return native_->syncToDisk(file);
}

bool FakePlatform::replaceFile(const QString& from, const QString& to) { return native_->replaceFile(from, to); }

bool FakePlatform::renameWithoutReplacing(const QString& from, const QString& to) {
  recordFileStep(QStringLiteral("rename %1 %2").arg(from, to));
  return native_->renameWithoutReplacing(from, to);
}

bool FakePlatform::syncFolder(const QString& folder) {
  recordFileStep(QStringLiteral("sync folder ") + folder);
  return native_->syncFolder(folder);
}

void FakePlatform::forgetCachedContents(QFile& file) {
  recordFileStep(QStringLiteral("reread ") + file.fileName());
  native_->forgetCachedContents(file);
}

QString FakePlatform::systemFolder() const { return system.value_or(native_->systemFolder()); }

bool FakePlatform::isVolumeConnected(const QString& root) const {
  return volumeConnected ? volumeConnected(root) : native_->isVolumeConnected(root);
}

std::optional<QString> FakePlatform::mountPointOf(const QString& path) const { return native_->mountPointOf(path); }

std::optional<QString> FakePlatform::filesystemIdentity(const QString& mountPoint) const {
  return native_->filesystemIdentity(mountPoint);
}

std::optional<qint64> FakePlatform::filesystemFreeBytes(const QString& path) const {
  return freeBytes ? freeBytes(path) : native_->filesystemFreeBytes(path);
}

std::optional<DeviceFacts> FakePlatform::deviceFacts() const { return device ? device() : native_->deviceFacts(); }

ProcessResult exited(int exitCode, const QByteArray& output) {
  ProcessResult result;
  result.status = ProcessResult::Status::Exited;
  result.exitCode = exitCode;
  result.standardOutput = output;
  return result;
}

ProcessResult timedOut() {
  ProcessResult result;
  result.status = ProcessResult::Status::TimedOut;
  return result;
}

ProcessResult notStarted() { return {}; }

}  // namespace zandel::testing
