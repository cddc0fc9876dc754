/*
 * Holds one replaceable callback behind a mutex and runs it on the global thread pool on request.
 */
#include "services/core/freed_memory.h"

#include <QThreadPool>

#include <mutex>
#include <utility>

namespace zandel {

namespace {

std::mutex& returnerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& returnerSlot() {
  static std::function<void()> returner;
  return returner;
}

}  // namespace

void setFreedMemoryReturner(std::function<void()> returner) {
  std::lock_guard lock(returnerMutex());
  returnerSlot() = std::move(returner);
}

void returnFreedMemory() {
  std::function<void()> returner;
  {
    // Copied under the lock and started after it is released, so a slow callback never blocks its
    // replacement.
    std::lock_guard lock(returnerMutex());
    returner = returnerSlot();
  }
  if (returner) QThreadPool::globalInstance()->start(std::move(returner));
}

}  // namespace zandel
