#include "usage_counters/src/quiet_task.h"

namespace zandel {
namespace {

QCoro::Task<> awaitQuietly(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    // Usage problems stay inside usage counting.
  }
}

}  // namespace

void runQuietly(QCoro::Task<> task) {
  // Dropping the returned task is deliberate: QCoro keeps a started coroutine
  // alive until it finishes.
  awaitQuietly(std::move(task));
}

}  // namespace zandel
