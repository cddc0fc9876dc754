// A one-time signal a coroutine can wait for: completed once, by whoever comes
// first. The waiter resumes from the event loop, never inside `complete`.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

namespace zandel {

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

// Completes when `object` is destroyed (a page that left the stack).
QCoro::Task<> waitUntilDestroyed(QObject* object);

}  // namespace zandel
