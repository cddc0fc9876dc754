/*
 * The flag is set before the signal is queued, so a wait started in between returns at once and
 * repeated calls emit nothing more.
 */
#include "services/core/signal_wait.h"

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

QCoro::Task<> waitUntilDestroyed(QObject* object) { co_await signalOrGone(object, &QObject::destroyed); }

}  // namespace zandel
