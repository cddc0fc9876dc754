/*
 * Checks that TrashIndexLock runs asynchronous actions one at a time in call order, and that an
 * action can enter again by passing on the Hold it was given. `run` starts the action at once when
 * the lock is free and queues it otherwise; the task it returns carries the action's result or
 * exception. A Gate keeps an action suspended, so a test can look at the lock while it is busy.
 * The last test shows the order between this lock and the one inside TrashDriveStore.
 */
#include "services/trash/trash_index_lock.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

#include "app/app_test_env.h"
#include "support/await.h"
#include "app/gate.h"
#include "services/trash/trash_drive_store.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::failsWith;
using testing::Gate;
using Hold = TrashIndexLock::Hold;

// A type of its own, so that failsWith cannot be satisfied by some other runtime error.
struct ActionFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST(TrashIndexLock, ActionsRunOneAfterAnotherInCallOrder) {
  TrashIndexLock lock;
  Gate firstMayEnd;
  QStringList events;
  auto first = lock.run([&]() -> QCoro::Task<int> {
    events << "first starts";
    co_await firstMayEnd.wait();
    events << "first ends";
    co_return 1;
  });
  auto second = lock.run([&]() -> QCoro::Task<int> {
    events << "second";
    co_return 2;
  });
  auto third = lock.run([&]() -> QCoro::Task<int> {
    events << "third";
    co_return 3;
  });
  // Nothing has been waited for yet: the first action ran up to its gate inside `run`, and the
  // other two are queued.
  EXPECT_EQ(events, QStringList({"first starts"}));
  firstMayEnd.open();
  // Waits for the last action first, so the order of events comes from the lock and not from the
  // order of waiting.
  EXPECT_EQ(QCoro::waitFor(third), 3);
  EXPECT_EQ(QCoro::waitFor(first), 1);
  EXPECT_EQ(QCoro::waitFor(second), 2);
  EXPECT_EQ(events, QStringList({"first starts", "first ends", "second", "third"}));
  EXPECT_FALSE(lock.isBusy());
}

TEST(TrashIndexLock, AFailedActionFailsOnlyItsCaller) {
  TrashIndexLock lock;
  Gate mayFail;
  // Fails after a suspension, when `next` is already queued behind it. The lock has to be released
  // on the exception too, or `next` would wait forever.
  auto failing = lock.run([&]() -> QCoro::Task<int> {
    co_await mayFail.wait();
    throw ActionFailed("engine said no");
  });
  auto next = lock.run([]() -> QCoro::Task<int> { co_return 7; });
  mayFail.open();
  EXPECT_TRUE(failsWith<ActionFailed>(std::move(failing)));
  EXPECT_EQ(QCoro::waitFor(next), 7);
  // An action that fails before its first suspension does not block either.
  EXPECT_TRUE(failsWith<ActionFailed>(lock.run([]() -> QCoro::Task<> { throw ActionFailed("at once"); })));
  // Would hang if the action that failed at once had left the lock taken.
  EXPECT_EQ(QCoro::waitFor(lock.run([]() -> QCoro::Task<int> { co_return 8; })), 8);
}

QCoro::Task<int> nestedWithHold(TrashIndexLock& lock, Hold hold) {
  // Without the hold this action would queue behind the one that is waiting for it, and neither
  // could end.
  auto inner = lock.run([]() -> QCoro::Task<int> { co_return 41; }, hold);
  co_return co_await std::move(inner) + 1;
}

TEST(TrashIndexLock, AnActionPassingItsHoldReentersAtOnce) {
  TrashIndexLock lock;
  // The hold is handed down through two nested runs. The innermost returns 41 and the helper adds
  // 1, which gives the 42 below.
  const int result = QCoro::waitFor(lock.run([&](Hold hold) -> QCoro::Task<int> {
    // Two levels deep, through a helper, as the trash facade does.
    auto deeper = lock.run([&](Hold again) { return nestedWithHold(lock, again); }, hold);
    co_return co_await std::move(deeper);
  }));
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(lock.isBusy());
}

TEST(TrashIndexLock, AHoldKeptPastItsActionNoLongerLetsItsHolderIn) {
  TrashIndexLock lock;
  Hold kept;
  QCoro::waitFor(lock.run([&](Hold hold) -> QCoro::Task<> {
    // Copies the hold out, so it still exists when the action has ended and given up the lock.
    kept = hold;
    co_return;
  }));
  EXPECT_FALSE(kept.holds(lock));

  Gate busyMayEnd;
  QStringList events;
  auto busy = lock.run([&]() -> QCoro::Task<> {
    co_await busyMayEnd.wait();
    events << "busy ends";
  });
  auto stray = lock.run(
      [&]() -> QCoro::Task<> {
        events << "stray";
        co_return;
      },
      kept);
  EXPECT_TRUE(events.isEmpty());  // it queues behind the running action
  busyMayEnd.open();
  // Enough to wait for this one: it was queued second, so the busy action has ended before it.
  QCoro::waitFor(stray);
  EXPECT_EQ(events, QStringList({"busy ends", "stray"}));
}

// A hold belongs to the lock that issued it. The action holds `first` and offers that hold to
// `second`, where it must queue like anyone else.
TEST(TrashIndexLock, AHoldOfAnotherLockDoesNotCount) {
  TrashIndexLock first;
  TrashIndexLock second;
  Gate secondMayEnd;
  auto busy = second.run([&]() -> QCoro::Task<> { co_await secondMayEnd.wait(); });
  bool entered = false;
  auto attempt = first.run([&](Hold hold) -> QCoro::Task<> {
    EXPECT_TRUE(hold.holds(first));
    EXPECT_FALSE(hold.holds(second));
    auto inner = second.run(
        [&]() -> QCoro::Task<> {
          entered = true;
          co_return;
        },
        hold);
    co_await std::move(inner);
  });
  // The attempt has already run up to its inner call, where it is stuck behind the busy action.
  EXPECT_FALSE(entered);
  secondMayEnd.open();
  QCoro::waitFor(attempt);
  EXPECT_TRUE(entered);
}

// The drive store has its own lock, taken after the trash index lock: an
// action of the trash index lock gets no way past a store write queued
// before it.
TEST(TrashIndexLock, AStoreRemovalUnderTheTrashIndexLockWaitsForAQueuedAdd) {
  AppTestEnv env;
  const TrashDriveRecord kept{QStringLiteral("kept"), QStringLiteral("E:"), std::nullopt};
  const TrashDriveRecord restored{QStringLiteral("restored"), QStringLiteral("F:"), QStringLiteral("serial:1A2B-3C4D")};

  auto running = TrashDriveStore::add({kept});     // holds the store's lock while it reads and writes
  auto queued = TrashDriveStore::add({restored});  // waits for it
  // Nobody has the trash index lock, so this action starts at once; its store removal is then
  // third in line at the store's own lock, behind both adds.
  auto removal = trashIndexLock().run([&restored]() -> QCoro::Task<> {
    auto forget = TrashDriveStore::remove({restored.entryId});
    co_await std::move(forget);
  });
  QCoro::waitFor(removal);
  // The removal must not finish before the add queued ahead of it. Had it overtaken that add, it
  // would have found nothing to remove, and the add would then have stored the record for good.
  EXPECT_TRUE(queued.isReady());
  QCoro::waitFor(running);
  QCoro::waitFor(queued);

  const TrashDriveRecords records = QCoro::waitFor(TrashDriveStore::load());
  // Two records here would mean that the removal ran too early.
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records.records().front(), kept);
}

}  // namespace
}  // namespace zandel
