/*
 * Passes the application's usage calls to one recorder, held through a QPointer so that a recorder
 * destroyed with the application object reads as null instead of dangling. A new recorder is
 * loaded before it enters the slot, so calls made earlier find null and do nothing. Sending work
 * goes through runQuietly and is not awaited, while setEnabled and noticeSeen return a task the
 * caller can await.
 */
#include "usage_counters/src/usage.h"

#include <QCoreApplication>
#include <QPointer>

#include "usage_counters/src/quiet_task.h"
#include "usage_counters/src/usage_recorder.h"

namespace zandel {
namespace {

QPointer<UsageRecorder>& slot() {
  static QPointer<UsageRecorder> recorder;
  return recorder;
}

// The catch has to sit inside the coroutine: a failure after a suspension surfaces at the
// co_await, out of reach of a try block in Usage::setEnabled.
QCoro::Task<> setEnabledOn(QPointer<UsageRecorder> recorder, bool on) {
  try {
    if (recorder) co_await recorder->setEnabled(on);
  } catch (...) {
  }
}

QCoro::Task<> noticeSeenOn(QPointer<UsageRecorder> recorder) {
  try {
    if (recorder) co_await recorder->noticeSeen();
  } catch (...) {
  }
}

}  // namespace

QCoro::Task<> Usage::start(UsageConfig config) {
  // The recorder lives as long as the application object.
  QPointer<UsageRecorder> recorder(new UsageRecorder(std::move(config), QCoreApplication::instance()));
  try {
    co_await recorder->load();
  } catch (...) {
    delete recorder.data();
    throw;
  }
  // The recorder is a child of the application object and may have been destroyed during the wait.
  if (!recorder) co_return;
  if (slot() && slot() != recorder) delete slot().data();
  slot() = recorder;
  recorder->count(UsageCounter::launch);
  runQuietly(recorder->trySend());
}

void Usage::count(UsageCounter counter) {
  try {
    if (auto* recorder = slot().data()) recorder->count(counter);
  } catch (...) {
  }
}

void Usage::range(UsageBucket bucket, qint64 value) {
  try {
    if (auto* recorder = slot().data()) recorder->range(bucket, value);
  } catch (...) {
  }
}

// The division drops the remainder: 1,999 microseconds are recorded as 1 millisecond.
void Usage::duration(UsageBucket bucket, std::chrono::microseconds elapsed) { range(bucket, elapsed.count() / 1000); }

void Usage::scanCompleted(const ScanEnvironment& environment) {
  try {
    if (auto* recorder = slot().data()) runQuietly(recorder->scanCompleted(environment));
  } catch (...) {
  }
}

QCoro::Task<> Usage::setEnabled(bool on) { return setEnabledOn(slot(), on); }

QCoro::Task<> Usage::noticeSeen() { return noticeSeenOn(slot()); }

bool Usage::shouldShowNotice() {
  const auto* recorder = slot().data();
  return recorder && recorder->shouldShowNotice();
}

bool Usage::enabled() {
  const auto* recorder = slot().data();
  return recorder && recorder->enabled();
}

void Usage::appBackgrounded() {
  try {
    if (auto* recorder = slot().data()) runQuietly(recorder->saveAndSend());
  } catch (...) {
  }
}

UsageRecorder* Usage::recorder() { return slot().data(); }

void Usage::resetForTesting() {
  delete slot().data();
  slot() = nullptr;
}

}  // namespace zandel
