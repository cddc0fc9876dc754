// The usage-counting facade through which the whole application counts.
// Every operation is a silent no-op before `start` has finished and while
// counting is off, and none raises into its caller.
#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

#include "usage_counters/src/names.h"
#include "usage_counters/src/scan_environment.h"
#include "usage_counters/src/usage_config.h"

namespace zandel {

class UsageRecorder;

class Usage {
 public:
  Usage() = delete;

  // Loads the stored state, installs the recorder, counts a launch and starts
  // a sending pass without waiting for it.
  static QCoro::Task<> start(UsageConfig config);

  // One event for today.
  static void count(UsageCounter counter);
  // One measured value for today; negative values are ignored.
  static void range(UsageBucket bucket, qint64 value);
  // `range` in whole milliseconds.
  static void duration(UsageBucket bucket, std::chrono::microseconds elapsed);
  // The facts of a finished scan; may queue this week's environment record.
  static void scanCompleted(const ScanEnvironment& environment);

  // The person's choice (settings switch, the notice's turn-off answer).
  static QCoro::Task<> setEnabled(bool on);
  // The notice was answered without turning counting off.
  static QCoro::Task<> noticeSeen();
  // Whether the usage notice may be shown now.
  static bool shouldShowNotice();
  // The stored choice, else the regional default.
  static bool enabled();

  // Saves at once, then makes one sending attempt (the window was hidden).
  static void appBackgrounded();

  // The installed recorder, or nullptr before `start` finished.
  static UsageRecorder* recorder();
  // Forgets the recorder, as a new process would start without one.
  static void resetForTesting();
};

}  // namespace zandel
