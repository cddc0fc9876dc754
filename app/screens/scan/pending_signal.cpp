/*
 * Lets coroutines wait for a single completion, with the flag set at once and the signal sent
 * later through the event queue.
 */
#include "screens/scan/pending_signal.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <memory>

namespace zandel {

void PendingSignal::complete() {
  if (completed_) return;
  completed_ = true;
  QMetaObject::invokeMethod(
      this, [this] { emit completed(); }, Qt::QueuedConnection);
}

QCoro::Task<> PendingSignal::wait() {
  if (completed_) co_return;
  auto signal = qCoro(this, &PendingSignal::completed);
  co_await std::move(signal);
}

QCoro::Task<> waitUntilDestroyed(QObject* object) {
  if (!object) co_return;
  // Lives in the coroutine's frame, so it outlasts the object being watched.
  auto gone = std::make_shared<PendingSignal>();
  QObject::connect(object, &QObject::destroyed, gone.get(), [gone = gone.get()] { gone->complete(); });
  auto wait = gone->wait();
  co_await std::move(wait);
}

}  // namespace zandel
