#include "services/image_loader/decode_budget.h"

#include <algorithm>
#include <utility>

namespace zandel {

DecodeBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Hold::~Hold() {
  if (budget_) budget_->release(bytes_);
}

std::optional<DecodeBudget::Hold> DecodeBudget::acquire(qint64 bytes) {
  bytes = std::max<qint64>(bytes, 0);
  std::unique_lock lock(mutex_);
  if (bytes > capacity_ || closed_) return std::nullopt;
  // Large decodes are served first come, first served, so one is not passed
  // again and again by others. Small ones never queue behind a large one that
  // waits for room (the loader sizes them so that all its workers' small
  // decodes fill at most half the budget: a large one of up to half the
  // budget still fits beside them).
  const bool small = bytes <= small_;
  const quint64 ticket = small ? 0 : nextTicket_++;
  ++waiting_;
  roomFreed_.wait(lock, [&] { return closed_ || ((small || ticket == serving_) && inUse_ + bytes <= capacity_); });
  --waiting_;
  if (closed_) return std::nullopt;
  if (!small) ++serving_;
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
