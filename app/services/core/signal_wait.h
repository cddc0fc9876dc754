// Waiting for signals from coroutines. QCoro's own signal wait watches its
// sender and resumes queued, so a sender destroyed first (or destroyed with
// the wake-up still queued) leaves the awaiter suspended for good; these
// waits outlive their senders.
#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace zandel {

// A one-time signal a coroutine can wait for: completed once, by whoever comes
// first. The waiter resumes from the event loop, never inside `complete`.
class PendingSignal : public QObject {
  Q_OBJECT

 public:
  bool isCompleted() const { return completed_; }
  void complete();
  QCoro::Task<> wait();

 signals:
  void completed();

 private:
  bool completed_ = false;
};

// True once `sender` emits `signal`; false when `sender` is destroyed first
// (or is null).
template <typename Sender, typename Signal>
QCoro::Task<bool> signalOrGone(Sender* sender, Signal signal) {
  if (sender == nullptr) co_return false;
  auto done = std::make_unique<PendingSignal>();
  PendingSignal* raw = done.get();
  auto emitted = std::make_shared<bool>(false);
  QObject::connect(sender, signal, raw, [raw, emitted] {
    if (!raw->isCompleted()) *emitted = true;
    raw->complete();
  });
  QObject::connect(sender, &QObject::destroyed, raw, [raw] { raw->complete(); });
  auto wait = raw->wait();
  co_await std::move(wait);
  co_return *emitted;
}

// Completes when `object` is destroyed (a page that left the stack).
QCoro::Task<> waitUntilDestroyed(QObject* object);

}  // namespace zandel
