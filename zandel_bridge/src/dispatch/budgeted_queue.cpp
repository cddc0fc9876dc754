/*
 * Admits work items to threads by their expected bytes. take() first tries the items set aside,
 * then prices the next index and either starts it or sets it aside and looks again. Starting an
 * item charges counters shared under one mutex; the ticket handed out gives the bytes back when it
 * is destroyed and wakes the waiting takers. The queue must outlive its tickets, since each one
 * points back to it.
 */
#include "dispatch/budgeted_queue.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zandel::engine {

namespace {

// Items set aside at most; beyond that takers wait for room instead of
// looking further ahead.
constexpr std::size_t kMaxDeferred = 64;

}  // namespace

BudgetedQueue::BudgetedQueue(std::size_t count, std::int64_t budgetBytes, CostOf costOf)
    : count_(count), budget_(std::max<std::int64_t>(1, budgetBytes)), costOf_(std::move(costOf)) {}

// The moved-from ticket loses its queue pointer, so the bytes are given back once, by the last
// owner.
BudgetedQueue::Ticket::Ticket(Ticket&& other) noexcept
    : queue_(std::exchange(other.queue_, nullptr)), index_(other.index_), bytes_(other.bytes_) {}

BudgetedQueue::Ticket::~Ticket() {
  if (queue_ != nullptr) queue_->finish(bytes_);
}

// The caller holds the mutex. With nothing running any size fits, which is how an item above the
// budget gets its turn. Otherwise, with a budget of 100, 50 running and 30 reserved, an item of 20
// fits and one of 21 does not.
bool BudgetedQueue::fits(std::int64_t bytes, std::int64_t reserved) const {
  return running_ == 0 || runningBytes_ + bytes + reserved <= budget_;
}

BudgetedQueue::Ticket BudgetedQueue::start(const Item& item) {
  ++running_;
  runningBytes_ += item.bytes;
  peakBytes_ = std::max(peakBytes_, runningBytes_);
  return Ticket(this, item.index, item.bytes);
}

void BudgetedQueue::finish(std::int64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    --running_;
    runningBytes_ -= bytes;
  }
  // Every taker wakes, because the room given back may suit several small items.
  room_.notify_all();
}

BudgetedQueue::Ticket BudgetedQueue::take() {
  std::unique_lock lock(mutex_);
  while (true) {
    // Set-aside items first, oldest first; the oldest keeps its room against
    // the others.
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
      // The reserve is capped at the budget: while an oversized item is the oldest, it claims the
      // whole budget and the running items drain until it can start.
      const std::int64_t reserved = i == 0 ? 0 : std::min(deferred_.front().bytes, budget_);
      if (fits(deferred_[i].bytes, reserved)) {
        const Item item = deferred_[i];
        deferred_.erase(deferred_.begin() + static_cast<std::ptrdiff_t>(i));
        return start(item);
      }
    }
    if (next_ < count_ && deferred_.size() < kMaxDeferred) {
      // The index is claimed before the lock is let go, so no two takers price the same item.
      const std::size_t index = next_++;
      lock.unlock();
      std::int64_t bytes = budget_;
      try {
        bytes = std::max<std::int64_t>(0, costOf_(index));
      } catch (...) {
        // Unknown: counted as the whole budget, so it runs alone.
      }
      lock.lock();
      const Item item{index, bytes};
      if (fits(bytes, deferred_.empty() ? 0 : std::min(deferred_.front().bytes, budget_))) return start(item);
      deferred_.push_back(item);
      // Room may have come free during the pricing, when this thread was not waiting for the
      // signal, so the set-aside items are tried again before any wait.
      continue;
    }
    if (next_ >= count_ && deferred_.empty()) throw std::logic_error("more items taken than the queue holds");
    ++waiting_;
    room_.wait(lock);
    --waiting_;
  }
}

std::int64_t BudgetedQueue::runningBytes() const {
  std::lock_guard lock(mutex_);
  return runningBytes_;
}

std::int64_t BudgetedQueue::peakBytes() const {
  std::lock_guard lock(mutex_);
  return peakBytes_;
}

std::size_t BudgetedQueue::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

std::size_t BudgetedQueue::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::size_t BudgetedQueue::remaining() const {
  std::lock_guard lock(mutex_);
  return (count_ - next_) + deferred_.size();
}

}  // namespace zandel::engine
