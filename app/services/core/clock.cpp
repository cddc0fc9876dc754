/*
 * Gives the current time, from a replacement function when one is set, and writes a time point as
 * UTC text using integer arithmetic throughout.
 */
#include "services/core/clock.h"

#include <ctime>

namespace zandel {
namespace {
std::function<Clock::TimePoint()>& overrideSlot() {
  static std::function<Clock::TimePoint()> clock;
  return clock;
}
}  // namespace

Clock::TimePoint Clock::now() {
  if (auto& clock = overrideSlot()) return clock();
  return std::chrono::system_clock::now();
}

void Clock::setForTesting(std::function<TimePoint()> clock) { overrideSlot() = std::move(clock); }

QString formatUtcTimestamp(Clock::TimePoint time) {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
  qint64 seconds = micros / 1'000'000;
  qint64 fraction = micros % 1'000'000;
  // Division truncates towards zero, so times before 1970 leave a negative remainder. For -1
  // microsecond, 0 s and -1 become -1 s and 999999, printed as 1969-12-31T23:59:59.999999Z.
  if (fraction < 0) {
    fraction += 1'000'000;
    seconds -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
#ifdef _WIN32
  // The two variants take their arguments in opposite order.
  gmtime_s(&parts, &t);
#else
  gmtime_r(&t, &parts);
#endif
  QString out =
      QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03lld", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                        parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<long long>(fraction / 1000));
  // A fraction of 678901 has printed 678 and now adds 901; 678000 adds nothing.
  if (fraction % 1000 != 0) out += QString::asprintf("%03lld", static_cast<long long>(fraction % 1000));
  out += u'Z';
  return out;
}

}  // namespace zandel
