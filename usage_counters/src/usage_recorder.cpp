/*
 * Holds the usage state in memory, changes it as events arrive and writes it to the store as one
 * JSON text. Loading comes first and fills in the choice and the sample roll; after that, count
 * and range edit today's record and arm a delayed save, while choices and notice answers are saved
 * directly. Coroutines that use members after a wait keep a QPointer to the recorder, because it
 * can be destroyed meanwhile.
 */
#include "usage_counters/src/usage_recorder.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "usage_counters/src/day_keys.h"
#include "usage_counters/src/quiet_task.h"

namespace zandel {
namespace {

// Both callers add a value that is not negative, so an overflow can only be upward and the maximum
// is the right limit.
qint64 saturatingAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<qint64>::max();
  return sum;
}

}  // namespace

UsageRecorder::UsageRecorder(UsageConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {}

UsageRecorder::~UsageRecorder() = default;

QDateTime UsageRecorder::now() const { return config_.clock ? config_.clock() : QDateTime::currentDateTime(); }

QString UsageRecorder::today() const { return dayKey(now()); }

bool UsageRecorder::enabled() const { return state_.enabled.value_or(config_.defaultOn); }

bool UsageRecorder::recording() const { return config_.gate && enabled(); }

QCoro::Task<> UsageRecorder::load() {
  QPointer<UsageRecorder> self(this);
  try {
    // A local owner keeps the store alive across the wait.
    const std::shared_ptr<UsageStore> store = config_.store;
    if (!store) throw UsageStateError("no store");
    const std::optional<QString> text = co_await store->read();
    if (!self) co_return;
    if (text) {
      const std::optional<JsonValue> json = JsonValue::parse(text->toUtf8());
      if (!json) throw UsageStateError("stored usage state is not JSON");
      state_ = UsageState::fromJson(*json);
    }
  } catch (...) {
    if (!self) co_return;
    // A damaged state is replaced by a fresh one and overwritten below.
    state_ = UsageState{};
  }
  // Storing the default as the choice means that a different default in a later run does not
  // change it. The separate defaultOn field remembers that the value came from the default, which
  // shouldShowNotice needs.
  if (!state_.enabled) {
    state_.enabled = config_.defaultOn;
    state_.defaultOn = config_.defaultOn;
  }
  if (!state_.sampleRoll) {
    const int roll =
        config_.sampleRoll ? config_.sampleRoll() : static_cast<int>(QRandomGenerator::system()->bounded(100));
    state_.sampleRoll = std::clamp(roll, 0, 99);
  }
  if (recording()) {
    const QString day = today();
    if (!state_.installWeek) state_.installWeek = isoWeek(day);
    markActive(day);
  }
  co_await flush();
}

// Keeps the 14 days that sort last as text. A fifteenth day pushes out the first, which is the new
// day itself if the clock was set back before all the others.
void UsageRecorder::markActive(const QString& day) {
  if (state_.activeDays.contains(day)) return;
  state_.activeDays.append(day);
  state_.activeDays.sort();
  while (state_.activeDays.size() >= 15) state_.activeDays.removeFirst();
}

UsageDay& UsageRecorder::todayRecord() {
  const QString day = today();
  markActive(day);
  // The first event of a day creates its record here.
  UsageDay& record = state_.days[day];
  // A day reports the version and language of its last recording.
  record.v = config_.version;
  record.l = wire(config_.locale ? config_.locale() : UsageLocale::en);
  return record;
}

void UsageRecorder::count(UsageCounter counter) {
  if (!recording()) return;
  UsageDay& day = todayRecord();
  const QString key = wire(counter);
  const qint64 cap = key.startsWith(QLatin1String("decision.")) ? kDecisionCap : kCap;
  const qint64 previous = usageValue(day.c, key).value_or(0);
  // An ordinary counter at 1,000 stays there: 1,001 is cut back to the cap.
  setUsageValue(day.c, key, std::min(saturatingAdd(previous, 1), cap));
  scheduleFlush();
}

void UsageRecorder::range(UsageBucket bucket, qint64 value) {
  if (!recording() || value < 0) return;
  UsageDay& day = todayRecord();
  const QString key = wire(bucket);
  const std::optional<qint64> previous = usageValue(day.b, key);
  qint64 next = value;
  if (previous) {
    // With 40 stored and 25 arriving, a largest bucket keeps 40 and a sum bucket becomes 65.
    next = rangeCombine(bucket) == RangeCombine::largest ? std::max(*previous, value) : saturatingAdd(*previous, value);
  }
  setUsageValue(day.b, key, next);
  scheduleFlush();
}

QCoro::Task<> UsageRecorder::setEnabled(bool on) {
  state_.enabled = on;
  state_.noticeShown = true;
  // Turning counting off discards unsent days and the queued environment record, but keeps the
  // install week, the active days and the sample roll.
  if (!on) {
    state_.days.clear();
    state_.pendingEnv.reset();
  } else if (config_.gate) {
    const QString day = today();
    if (!state_.installWeek) state_.installWeek = isoWeek(day);
    markActive(day);
  }
  co_await flush();
}

QCoro::Task<> UsageRecorder::noticeSeen() {
  state_.noticeShown = true;
  co_await flush();
}

bool UsageRecorder::shouldShowNotice() const {
  return config_.gate && enabled() && state_.defaultOn.value_or(false) && !state_.noticeShown && state_.dailySwitch;
}

void UsageRecorder::scheduleFlush() {
  // A burst of changes is written once; later changes do not push it back.
  if (flushPending_) return;
  flushPending_ = true;
  // The turn number disarms old timers. If timer 5 is waiting when a direct flush runs and a new
  // change arms timer 6, timer 5 finds turn 6 and does nothing. The QPointer covers a runLater
  // callback that fires after the recorder is gone.
  auto fire = [self = QPointer<UsageRecorder>(this), turn = ++flushTurn_] {
    if (self && self->flushPending_ && self->flushTurn_ == turn) runQuietly(self->flush());
  };
  if (config_.runLater) {
    config_.runLater(kFlushDelay, std::move(fire));
  } else {
    QTimer::singleShot(kFlushDelay, this, std::move(fire));
  }
}

QCoro::Task<> UsageRecorder::flush() {
  // Cleared before the write, so a change made while the store is busy arms another save; the text
  // below no longer includes it.
  flushPending_ = false;
  const QString text = QString::fromUtf8(state_.toJson().toJson());
  const std::shared_ptr<UsageStore> store = config_.store;
  try {
    if (store) co_await store->write(text);
  } catch (...) {
    // The state stays in memory and goes out with the next save.
  }
}

QCoro::Task<> UsageRecorder::saveAndSend() {
  QPointer<UsageRecorder> self(this);
  co_await flush();
  if (!self) co_return;
  co_await trySend();
}

}  // namespace zandel
