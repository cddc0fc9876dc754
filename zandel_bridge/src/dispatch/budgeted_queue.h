// Hands a list of work items to worker threads so that the bytes the running
// items are expected to hold stay within a budget. The scan prices each photo
// from its header (photo/decode_cost) against ScanRequest::decodeBudgetBytes:
// an item that does not fit waits aside, keeping its room, while smaller ones
// pass; one larger than the whole budget runs alone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace zandel::engine {

class BudgetedQueue {
 public:
  // The expected bytes of item `index`, asked once per item on the thread that
  // takes it (outside the queue's lock: it may read a file).
  using CostOf = std::function<std::int64_t(std::size_t index)>;

  BudgetedQueue(std::size_t count, std::int64_t budgetBytes, CostOf costOf);
  BudgetedQueue(const BudgetedQueue&) = delete;
  BudgetedQueue& operator=(const BudgetedQueue&) = delete;

  // One item handed out; its bytes count against the budget until the ticket goes.
  class Ticket {
   public:
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket();
    std::size_t index() const { return index_; }
    std::int64_t bytes() const { return bytes_; }

   private:
    friend class BudgetedQueue;
    Ticket(BudgetedQueue* queue, std::size_t index, std::int64_t bytes) : queue_(queue), index_(index), bytes_(bytes) {}
    BudgetedQueue* queue_;
    std::size_t index_;
    std::int64_t bytes_;
  };

  // The next item that fits beside the running ones, waiting for room when
  // none does. Items run in list order, except that one too large for the room
  // left waits aside while smaller ones go ahead; the oldest waiting item
  // keeps its room, so nothing waits for ever. An item larger than the whole
  // budget runs alone. Call at most once per item.
  Ticket take();

  // Bytes of the running items, and the most they came to.
  std::int64_t runningBytes() const;
  std::int64_t peakBytes() const;
  std::size_t running() const;
  // Takers waiting for room.
  std::size_t waiting() const;
  // Items not handed out yet.
  std::size_t remaining() const;

 private:
  struct Item {
    std::size_t index;
    std::int64_t bytes;
  };
  bool fits(std::int64_t bytes, std::int64_t reserved) const;
  Ticket start(const Item& item);
  void finish(std::int64_t bytes);

  const std::size_t count_;
  const std::int64_t budget_;
  const CostOf costOf_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::size_t next_ = 0;       // the first item not looked at yet
  std::deque<Item> deferred_;  // looked at, too large for the room then, oldest first
  std::int64_t runningBytes_ = 0;
  std::int64_t peakBytes_ = 0;
  std::size_t running_ = 0;
  std::size_t waiting_ = 0;
};

}  // namespace zandel::engine
