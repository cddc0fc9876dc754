/*
 * Runs one child process under a single time limit that covers both starting and finishing, and
 * turns the outcome into a ProcessResult.
 */
#include "services/platform/process_runner.h"

#include <QCoro/QCoroProcess>
#include <QElapsedTimer>
#include <QProcess>

namespace zandel {

QCoro::Task<ProcessResult> runProcessWithTimeout(QString program, QStringList arguments, int timeoutMs) {
  ProcessResult result;
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments);
  if (!co_await qCoro(process).waitForStarted(timeoutMs)) {
    result.status = ProcessResult::Status::NotStarted;
    co_return result;
  }
  // Starting uses up part of the limit: 300 ms of 2000 leave 1700. Never below 0, as -1 would mean
  // no limit.
  const int remaining = std::max<int>(0, timeoutMs - static_cast<int>(clock.elapsed()));
  if (!co_await qCoro(process).waitForFinished(remaining)) {
    process.kill();
    // Blocks this thread for up to a second so the killed child is gone before `process` is
    // destroyed.
    process.waitForFinished(1000);
    result.status = ProcessResult::Status::TimedOut;
    co_return result;
  }
  result.standardOutput = process.readAllStandardOutput();
  result.standardError = process.readAllStandardError();
  if (process.exitStatus() == QProcess::CrashExit) {
    result.status = ProcessResult::Status::Exited;
    // A crash counts as exited with -1, so ok() is false.
    result.exitCode = -1;
    co_return result;
  }
  result.status = ProcessResult::Status::Exited;
  result.exitCode = process.exitCode();
  co_return result;
}

}  // namespace zandel
