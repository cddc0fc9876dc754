/*
 * Drives the trash clean-up and the trash summary against a scripted engine that logs the calls it
 * gets. A test seeds entries with a deletion time, runs a pass under a pinned clock, and compares
 * the returned count and the engine's call log. The clock is shared by the process, so the fixture
 * pins it in SetUp and clears it in TearDown.
 */
#include "services/trash/trash_maintenance.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

#include "app/gate.h"
#include "app/services/trash/scripted_trash_engine.h"
#include "services/core/clock.h"
#include "services/trash/trash_index_lock.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::await;
using testing::Gate;
using testing::ScriptedTrashEngine;
using testing::ScriptedTrashTest;
using testing::writeFileBytes;
using namespace std::chrono;

constexpr std::int64_t kNow = 1'750'000'000;  // seconds since the epoch
constexpr std::int64_t kDay = 86'400;

class TrashMaintenanceTest : public ScriptedTrashTest {
 protected:
  void SetUp() override {
    ScriptedTrashTest::SetUp();
    setNow(kNow);
  }
  void TearDown() override {
    Clock::setForTesting({});
    ScriptedTrashTest::TearDown();
  }
  // A clock a little into the second, which the cut-off drops.
  static void setNow(std::int64_t seconds) {
    // Cutting the 999 ms off gives the given second back; rounding up would give the next one, and
    // an entry exactly 30 days old would then expire.
    Clock::setForTesting([seconds] { return Clock::TimePoint(milliseconds(seconds * 1000 + 999)); });
  }
  int maintain(qint64 days) {
    AppSettings settings;
    settings.autoEmptyTrashDays = days;
    return await(runTrashMaintenance(settings));
  }
};

// 30 * 86,400 is 2,592,000, so the limit is 1,747,408,000: an entry stamped with it stays, one
// stamped 1,747,407,999 goes. The entry flagged true is left alone however old it is.
TEST_F(TrashMaintenanceTest, AnEntryExactlyTheRetentionOldStaysAndOneSecondOlderGoes) {
  trash.addEntry("exactly", kNow - 30 * kDay);
  trash.addEntry("older", kNow - 30 * kDay - 1);
  trash.addEntry("recycleBin", kNow - 400 * kDay, true);

  EXPECT_EQ(maintain(30), 1);

  EXPECT_EQ(trash.removeCalls, QList<QStringList>{QStringList{QStringLiteral("older")}});
}

TEST_F(TrashMaintenanceTest, ExpiredEntriesArePurgedInOneCallInListOrder) {
  trash.addEntry("a", kNow - 40 * kDay);
  trash.addEntry("fresh", kNow);
  trash.addEntry("b", kNow - 31 * kDay);
  // A time of 0 is treated as a very old date, not as an unknown one.
  trash.addEntry("c", 0);

  EXPECT_EQ(maintain(30), 3);

  EXPECT_EQ(trash.log, (QStringList{"listTrash", "removeTrashEntries a,b,c"}));
}

TEST_F(TrashMaintenanceTest, RetentionBelowOneOrBeyondAnyDateNeverPurges) {
  trash.addEntry("old", 0);
  // The last two values sit on either side of the point where days * 86,400 no longer fits in 64
  // bits. A wrapped product could make the entry from time 0 look expired.
  for (const qint64 days : {qint64(0), qint64(-5), std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::max() / kDay, std::numeric_limits<qint64>::max() / kDay + 1}) {
    EXPECT_EQ(maintain(days), 0) << days;
  }
  EXPECT_TRUE(trash.removeCalls.isEmpty());
  EXPECT_EQ(trash.log.filter(QStringLiteral("listTrash")).size(), 5);
}

TEST_F(TrashMaintenanceTest, NothingExpiredMakesNoPurgeCall) {
  trash.addEntry("fresh", kNow - kDay);
  EXPECT_EQ(maintain(30), 0);
  EXPECT_EQ(trash.log, QStringList{QStringLiteral("listTrash")});
}

TEST_F(TrashMaintenanceTest, AQueuedRunMeasuresFromWhenItStarts) {
  trash.addEntry("e1", kNow - 30 * kDay);
  Gate gate;
  auto holder = trashIndexLock().run([&]() -> QCoro::Task<> { co_await gate.wait(); });
  AppSettings settings;
  auto queued = runTrashMaintenance(settings);

  // At kNow the entry is exactly 30 days old and would stay; one second later it is past the
  // limit, so the count of 1 needs a clock read after the lock is taken.
  setNow(kNow + 1);  // time passes while the run waits for the lock
  gate.open();
  await(std::move(holder));

  EXPECT_EQ(await(std::move(queued)), 1);
}

TEST_F(TrashMaintenanceTest, AFailedListPropagatesAndTheQuietRunLogsItAsAWarning) {
  trash.listFailure = ScriptedTrashEngine::Failure::panic("index locked");
  EXPECT_ANY_THROW(maintain(30));

  await(runTrashMaintenanceQuietly());
  EXPECT_TRUE(logHas(QStringLiteral(R"("lvl":"warn")")));
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"trash_maintenance")")));
}

TEST_F(TrashMaintenanceTest, TheSummaryCountsTheApplicationsTrashAndTheSizeOfItsCopies) {
  QTemporaryDir dir;
  writeFileBytes(dir.filePath(QStringLiteral("a")), QByteArray(1000, 'a'));
  writeFileBytes(dir.filePath(QStringLiteral("b")), QByteArray(2000, 'b'));
  writeFileBytes(dir.filePath(QStringLiteral("r")), QByteArray(4000, 'r'));
  trash.addEntry("a", 1, false, dir.filePath(QStringLiteral("a")).toStdString());
  trash.addEntry("b", 1, false, dir.filePath(QStringLiteral("b")).toStdString());
  trash.addEntry("r", 1, true, dir.filePath(QStringLiteral("r")).toStdString());
  // No file was written under this path: the entry still counts, as the third, but adds no bytes
  // to 1000 + 2000.
  trash.addEntry("unreadable", 1, false, dir.filePath(QStringLiteral("gone")).toStdString());

  EXPECT_EQ(await(loadTrashSummary()), (TrashSummary{3, 3000}));
}

}  // namespace
}  // namespace zandel
