// Free space of the volume that holds a path. On Windows it is read from the
// "fsutil volume diskfree" report; elsewhere from the filesystem itself.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace zandel {

class FreeDiskSpace {
 public:
  // Free bytes of the volume holding `path`; absent when the tool cannot be
  // started, rejects the path, or does not answer within the time limit.
  static QCoro::Task<std::optional<qint64>> forPath(QString path);
  // The smallest known free space over the paths, probed one after another.
  static QCoro::Task<std::optional<qint64>> forPaths(QStringList paths);
  // The free-bytes figure of the tool's report: its first non-blank line,
  // after the last ":" and before "(", digits only.
  static std::optional<qint64> parseFsutilOutput(const QString& output);

  static constexpr std::chrono::milliseconds kTimeLimit{3000};
  // Tests shorten the wait for a tool that does not answer.
  static void setTimeLimitForTesting(std::optional<std::chrono::milliseconds> limit);

 private:
  static QCoro::Task<std::optional<qint64>> probe(QString path);
  static QCoro::Task<std::optional<qint64>> probeWithFsutil(QString path);
  static QCoro::Task<std::optional<qint64>> probeFilesystem(QString path);
};

}  // namespace zandel
