#include "services/trash/trash_index_lock.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zandel {

void TrashIndexLock::release() {
  if (waiters_.empty()) {
    busy_ = false;
    return;
  }
  const std::coroutine_handle<> next = waiters_.front();
  waiters_.pop_front();
  // Resumed from the event loop, not from inside the finishing action: a long
  // queue of actions that finish at once must not nest ever deeper.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

TrashIndexLock& trashIndexLock() {
  static TrashIndexLock lock;
  return lock;
}

}  // namespace zandel
