/*
 * Limits how many bytes concurrent decodes hold at once. `acquire` blocks until its ticket is next
 * and the bytes fit, then returns a `Hold` whose destruction gives them back and wakes the
 * waiters. `close` makes waiting and later calls return nothing.
 */
#include "widgets/image_loader/decode_budget.h"

#include <algorithm>
#include <utility>

namespace zandel {

// The moved-from hold loses its budget, so the bytes are released only once.
DecodeBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Hold::~Hold() {
  if (budget_) budget_->release(bytes_);
}

std::optional<DecodeBudget::Hold> DecodeBudget::acquire(qint64 bytes) {
  bytes = std::max<qint64>(bytes, 0);
  std::unique_lock lock(mutex_);
  // A request above the whole capacity could never be met and would block everyone queued behind
  // it.
  if (bytes > capacity_ || closed_) return std::nullopt;
  // First come, first served: a large decode is not passed again and again
  // by small ones.
  const quint64 ticket = nextTicket_++;
  ++waiting_;
  roomFreed_.wait(lock, [&] { return closed_ || (ticket == serving_ && inUse_ + bytes <= capacity_); });
  --waiting_;
  if (closed_) return std::nullopt;
  ++serving_;
  inUse_ += bytes;
  peak_ = std::max(peak_, inUse_);
  lock.unlock();
  roomFreed_.notify_all();  // the next in line may fit too
  Hold hold(this, bytes);
  if (grantedHook_) grantedHook_(bytes);
  return hold;
}

void DecodeBudget::release(qint64 bytes) {
  {
    std::lock_guard lock(mutex_);
    inUse_ -= bytes;
  }
  roomFreed_.notify_all();
}

void DecodeBudget::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  roomFreed_.notify_all();
}

qint64 DecodeBudget::inUse() const {
  std::lock_guard lock(mutex_);
  return inUse_;
}

qint64 DecodeBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

int DecodeBudget::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace zandel
