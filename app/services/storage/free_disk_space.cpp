/*
 * Reports the free bytes of the volume behind a path, or nothing when they are unknown. forPath
 * puts a time limit around probe, which runs fsutil on Windows and queries the filesystem on a
 * worker thread elsewhere. fsutil's output is decoded from the system's code page and handed to
 * parseFsutilOutput. forPaths repeats forPath and keeps the smallest answer.
 */
#include "services/storage/free_disk_space.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

#include "services/core/off_thread.h"
#include "services/platform/platform.h"
#include "services/storage/volume_roots.h"

namespace zandel {
namespace {

std::optional<std::chrono::milliseconds>& timeLimitOverride() {
  static std::optional<std::chrono::milliseconds> limit;
  return limit;
}

// Governs the wait in forPath; the fsutil process itself is run with kTimeLimit even while an
// override is set.
std::chrono::milliseconds timeLimit() { return timeLimitOverride().value_or(FreeDiskSpace::kTimeLimit); }

QString fsutilProgram() { return Platform::instance().systemTool(QStringLiteral("fsutil.exe")); }

// The tool writes in the system's code page.
QString decodeToolOutput(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::System);
  return decoder.decode(bytes);
}

}  // namespace

void FreeDiskSpace::setTimeLimitForTesting(std::optional<std::chrono::milliseconds> limit) {
  timeLimitOverride() = limit;
}

QCoro::Task<std::optional<qint64>> FreeDiskSpace::forPath(QString path) {
  const auto answer = co_await awaitWithin(probe(std::move(path)), timeLimit());
  // Running out of time and finding no figure both end up as absent.
  co_return answer ? *answer : std::nullopt;
}

QCoro::Task<std::optional<qint64>> FreeDiskSpace::forPaths(QStringList paths) {
  std::optional<qint64> smallest;
  for (const QString& path : paths) {
    const auto free = co_await forPath(path);
    // A path without an answer is skipped: 50, absent and 20 give 20. The result is absent only
    // when no path has an answer, as with an empty list. Each path gets its own time limit, so the
    // waits can add up.
    if (free && (!smallest || *free < *smallest)) smallest = free;
  }
  co_return smallest;
}

std::optional<qint64> FreeDiskSpace::parseFsutilOutput(const QString& output) {
  QString line;
  for (const QString& candidate : output.split(u'\n')) {
    if (!candidate.trimmed().isEmpty()) {
      line = candidate;
      break;
    }
  }
  // "Total free bytes : 12,345 (12.1 KB)" is cut to "Total free bytes : 12,345", then to "
  // 12,345", then to "12345". The bracket must go first, or the digits of the rounded figure would
  // be appended to the byte count.
  line = line.section(u'(', 0, 0);
  if (const qsizetype colon = line.lastIndexOf(u':'); colon >= 0) line = line.mid(colon + 1);
  QString digits;
  for (const QChar c : line) {
    // Drops the grouping characters, whichever ones the system's language uses.
    if (c >= u'0' && c <= u'9') digits.append(c);
  }
  if (digits.isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 value = digits.toLongLong(&ok);
  // A figure too large for qint64 is reported as absent rather than as a wrong number.
  if (!ok) return std::nullopt;
  return value;
}

QCoro::Task<std::optional<qint64>> FreeDiskSpace::probe(QString path) {
  if (Platform::instance().isWindows()) co_return co_await probeWithFsutil(std::move(path));
  co_return co_await probeFilesystem(std::move(path));
}

QCoro::Task<std::optional<qint64>> FreeDiskSpace::probeWithFsutil(QString path) {
  const QString program = fsutilProgram();
  if (program.isEmpty()) co_return std::nullopt;
  const int limitMs = static_cast<int>(kTimeLimit.count());
  // Arguments built before the co_await: GCC 12 miscompiles a braced list
  // of string literals inside a co_await expression.
  const QStringList arguments{QStringLiteral("volume"), QStringLiteral("diskfree"), path};
  const ProcessResult first = co_await Platform::instance().run(program, arguments, limitMs);
  // A run that did not exit by itself is not retried; only a nonzero exit code leads to the second
  // attempt below.
  if (first.status != ProcessResult::Status::Exited) co_return std::nullopt;
  if (first.exitCode == 0) co_return parseFsutilOutput(decodeToolOutput(first.standardOutput));

  // The tool rejects some paths it could still answer for by their drive root.
  static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
  const auto drive = driveLetter.match(path);
  if (!drive.hasMatch()) co_return std::nullopt;
  // "D:\Photos\New" is asked again as "D:\". A network share has no drive letter, so it has
  // already returned absent above.
  const QStringList retryArguments{QStringLiteral("volume"), QStringLiteral("diskfree"), drive.captured(0) + u'\\'};
  const ProcessResult retry = co_await Platform::instance().run(program, retryArguments, limitMs);
  if (!retry.ok()) co_return std::nullopt;
  co_return parseFsutilOutput(decodeToolOutput(retry.standardOutput));
}

// The same question answered by the filesystem: the path itself, else the
// mount point that holds it (a path that does not exist yet).
QCoro::Task<std::optional<qint64>> FreeDiskSpace::probeFilesystem(QString path) {
  auto lookup = onWorkerThread(
      [path]() -> std::optional<qint64> {
        const Platform& platform = Platform::instance();
        if (auto free = platform.filesystemFreeBytes(path)) return free;
        const auto mountPoint = platform.mountPointOf(path);
        if (!mountPoint) return std::nullopt;
        return platform.filesystemFreeBytes(*mountPoint);
      },
      volumeQueryPool());
  co_return co_await std::move(lookup);
}

}  // namespace zandel
