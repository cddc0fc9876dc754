// The wall clock the services read, replaceable in tests.
#pragma once

#include <chrono>
#include <functional>

#include <QString>

namespace zandel {

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static TimePoint now();
  // nullptr (an empty function) restores the system clock.
  static void setForTesting(std::function<TimePoint()> clock);
};

// UTC ISO-8601 with milliseconds, plus microseconds when they are not zero:
// 2026-01-02T03:04:05.678Z or 2026-01-02T03:04:05.678901Z.
QString formatUtcTimestamp(Clock::TimePoint time);

}  // namespace zandel
