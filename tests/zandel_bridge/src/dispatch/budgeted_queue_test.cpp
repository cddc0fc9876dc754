#include "dispatch/budgeted_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "dispatch/parallel_for.h"

namespace zandel::engine {
namespace {

struct Observed {
  std::int64_t mostBytes = 0;    // of the items running together
  std::size_t mostRunning = 0;   // items running together
  std::vector<std::size_t> ran;  // in the order they started
  std::set<std::size_t> ranAlone;
};

// Runs every item of `costs` on `threads` workers. Each item holds its ticket
// until the queue can start nothing more (a taker waits for room, nothing is
// left, or every worker holds an item), so items overlap as far as the budget
// lets them, whatever the timing.
Observed runAll(const std::vector<std::int64_t>& costs, std::int64_t budget, std::size_t threads) {
  BudgetedQueue queue(costs.size(), budget, [&](std::size_t index) { return costs[index]; });
  std::mutex mutex;
  Observed seen;
  std::int64_t runningBytes = 0;
  std::size_t running = 0;
  parallelFor(
      costs.size(),
      [&](std::size_t) {
        const BudgetedQueue::Ticket ticket = queue.take();
        {
          std::lock_guard lock(mutex);
          runningBytes += ticket.bytes();
          ++running;
          seen.mostBytes = std::max(seen.mostBytes, runningBytes);
          seen.mostRunning = std::max(seen.mostRunning, running);
          seen.ran.push_back(ticket.index());
          if (running == 1 && ticket.bytes() > budget) seen.ranAlone.insert(ticket.index());
          // An item over the budget must never overlap another.
          if (runningBytes > budget) {
            EXPECT_EQ(running, 1u) << "item " << ticket.index();
          }
        }
        while (queue.waiting() == 0 && queue.remaining() > 0 && queue.running() < threads) std::this_thread::yield();
        std::lock_guard lock(mutex);
        runningBytes -= ticket.bytes();
        --running;
      },
      threads);
  EXPECT_EQ(queue.runningBytes(), 0);
  EXPECT_LE(queue.peakBytes(), std::max<std::int64_t>(budget, *std::max_element(costs.begin(), costs.end())));
  return seen;
}

TEST(BudgetedQueueTest, MoreWorkThanTheBudgetRunsInTurnNeverOverIt) {
  // Photos of 40 (a progressive JPEG) and 4 (a baseline JPEG) against a budget of 100.
  std::vector<std::int64_t> costs;
  for (int i = 0; i < 60; ++i) costs.push_back(i % 3 == 0 ? 40 : 4);
  const Observed seen = runAll(costs, 100, 8);
  EXPECT_LE(seen.mostBytes, 100);
  EXPECT_GE(seen.mostRunning, 3u);  // the budget did let work overlap
  std::vector<std::size_t> ran = seen.ran;
  std::sort(ran.begin(), ran.end());
  for (std::size_t i = 0; i < costs.size(); ++i) ASSERT_EQ(ran[i], i);  // each exactly once
}

TEST(BudgetedQueueTest, AnItemLargerThanTheWholeBudgetRunsAlone) {
  const std::vector<std::int64_t> costs = {10, 10, 250, 10, 10, 10, 300, 10};
  const Observed seen = runAll(costs, 100, 4);
  EXPECT_EQ(seen.ranAlone, (std::set<std::size_t>{2, 6}));
  EXPECT_EQ(seen.ran.size(), costs.size());
}

TEST(BudgetedQueueTest, ALargeItemThatWaitsKeepsItsRoomAgainstLaterSmallOnes) {
  // 80 runs; 60 does not fit beside it and is set aside. The small ones after
  // it would fit beside 80, but not beside 80 and the room kept for 60, so
  // the taker waits, and once 80 is done it is 60 that starts.
  const std::vector<std::int64_t> costs = {80, 60, 5, 5};
  BudgetedQueue queue(costs.size(), 100, [&](std::size_t index) { return costs[index]; });
  std::optional<BudgetedQueue::Ticket> first(queue.take());
  ASSERT_EQ(first->index(), 0u);
  std::future<BudgetedQueue::Ticket> second = std::async(std::launch::async, [&] { return queue.take(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (queue.waiting() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(queue.waiting(), 1u);
  EXPECT_EQ(queue.running(), 1u);    // no small one slipped in beside 80
  EXPECT_EQ(queue.remaining(), 3u);  // all three looked at and set aside
  first.reset();
  const BudgetedQueue::Ticket large = second.get();
  EXPECT_EQ(large.index(), 1u);
  EXPECT_EQ(queue.take().index(), 2u);  // 5 fits beside 60
}

TEST(BudgetedQueueTest, ACostThatCannotBeToldRunsAsTheWholeBudget) {
  BudgetedQueue queue(2, 100, [](std::size_t index) -> std::int64_t {
    if (index == 0) throw std::runtime_error("unreadable header");
    return 10;
  });
  const BudgetedQueue::Ticket first = queue.take();
  EXPECT_EQ(first.index(), 0u);
  EXPECT_EQ(first.bytes(), 100);
  EXPECT_EQ(queue.remaining(), 1u);
}

}  // namespace
}  // namespace zandel::engine
