/*
 * Pins down how usage counts are recorded, capped, saved and loaded again, both through the static
 * Usage facade and on a UsageRecorder used directly. The suites are aliases of one fixture or
 * derive from it, so they share its store in memory, its hand-moved clock and its reset of the
 * facade after each test. A count changes the recorder's state at once but reaches the store only
 * with a save, so tests that look at stored() first flush, move the clock or make a call that
 * saves.
 */
#include "usage_fixture.h"

namespace zandel::testing {
namespace {

using namespace std::chrono_literals;

using UsageFacade = UsageFixture;

// Calls made before start() have to be harmless: the two awaited tasks still finish, and the
// choice passed to setEnabled(true) is not taken up.
TEST_F(UsageFacade, DoesNothingBeforeStart) {
  Usage::count(UsageCounter::scanStarted);
  Usage::range(UsageBucket::libraryPhotos, 5);
  Usage::appBackgrounded();
  QCoro::waitFor(Usage::setEnabled(true));
  QCoro::waitFor(Usage::noticeSeen());
  EXPECT_FALSE(Usage::enabled());
  EXPECT_FALSE(Usage::shouldShowNotice());
  EXPECT_EQ(store->writes, 0);
}

TEST_F(UsageFacade, StartCountsALaunchAndSavesTheFreshState) {
  QCoro::waitFor(Usage::start(config()));
  ASSERT_NE(Usage::recorder(), nullptr);
  EXPECT_TRUE(Usage::enabled());
  const JsonValue state = stored();
  EXPECT_EQ(at(state, {"enabled"}), "true");
  EXPECT_EQ(at(state, {"defaultOn"}), "true");
  EXPECT_EQ(at(state, {"sampleRoll"}), "10");
  // 8 October 2026 is the Thursday of ISO week 41, which runs from 5 to 11 October.
  EXPECT_EQ(at(state, {"installWeek"}), R"("2026-W41")");
  EXPECT_EQ(at(state, {"activeDays"}), R"(["2026-10-08"])");
  // The launch is counted after loading; the sending pass that follows saves it.
  EXPECT_EQ(at(stored(), {"days", "2026-10-08"}), R"({"c":{"launch":1},"b":{},"v":"1.1.0","l":"de"})");
}

TEST_F(UsageFacade, SavesTheWholeStateWithItsKeysInOrder) {
  auto recorder = loadedRecorder();
  recorder->count(UsageCounter::scanStarted);
  QCoro::waitFor(recorder->flush());
  // The whole text is compared because at() looks keys up by name and would miss a changed order.
  // Values not yet known are written as null, not left out.
  EXPECT_EQ(store->text.value_or(QString()),
            QStringLiteral(R"({"schema":1,"enabled":true,"defaultOn":true,"noticeShown":false,)"
                           R"("installWeek":"2026-W41","sampleRoll":10,"activeDays":["2026-10-08"],)"
                           R"("days":{"2026-10-08":{"c":{"scanStarted":1},"b":{},"v":"1.1.0","l":"de"}},)"
                           R"("dailySwitch":false,"envSwitch":false,"samplePercent":100,"switchFetchedDay":null,)"
                           R"("lastDailyAt":null,"lastEnvAt":null,"lastDailyAttemptDay":null,"envSentWeek":null,)"
                           R"("pendingEnv":null})"));
}

TEST_F(UsageFacade, OffByDefaultRecordsAndSendsNothing) {
  // The service is reachable here, so the empty request list at the end shows that being off holds
  // back the sending, not a missing endpoint.
  QCoro::waitFor(Usage::start(config(/*defaultOn=*/false, /*withService=*/true)));
  Usage::count(UsageCounter::scanStarted);
  Usage::range(UsageBucket::libraryPhotos, 40);
  Usage::scanCompleted({UsageDeviceClass::desktop, 8LL << 30, 10, 1s, {}});
  Usage::appBackgrounded();
  QCoro::waitFor(Usage::recorder()->trySend());
  const JsonValue state = stored();
  EXPECT_EQ(at(state, {"enabled"}), "false");
  EXPECT_EQ(at(state, {"defaultOn"}), "false");
  EXPECT_EQ(at(state, {"days"}), "{}");
  EXPECT_EQ(at(state, {"activeDays"}), "[]");
  EXPECT_EQ(at(state, {"installWeek"}), "null");
  EXPECT_EQ(at(state, {"pendingEnv"}), "null");
  EXPECT_FALSE(Usage::recorder()->flushPending());
  EXPECT_FALSE(Usage::shouldShowNotice());
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UsageFacade, AStoredChoiceOutlivesAChangedRegionalDefault) {
  {
    // This recorder is gone before the next one loads, so the choice can only come back through
    // the store. Making a choice also marks the notice as shown.
    auto recorder = loadedRecorder(/*defaultOn=*/false);
    QCoro::waitFor(recorder->setEnabled(true));
  }
  auto recorder = loadedRecorder(/*defaultOn=*/false);
  EXPECT_TRUE(recorder->enabled());
  EXPECT_EQ(recorder->state().defaultOn, false);
  EXPECT_TRUE(recorder->state().noticeShown);
}

using UsageCounting = UsageFixture;

TEST_F(UsageCounting, CountsCapAtOneThousandAndDecisionsAtOneHundredThousand) {
  auto recorder = loadedRecorder();
  // Each loop goes one past its cap: 1001 counts stay at 1000, and 100001 decisions at 100000.
  for (int i = 0; i < 1001; ++i) recorder->count(UsageCounter::scanStarted);
  for (int i = 0; i < 100001; ++i) recorder->count(decisionCounter(DecisionSource::grid, DecisionKind::keep));
  const UsageDay& day = recorder->state().days.at(QStringLiteral("2026-10-08"));
  EXPECT_EQ(usageValue(day.c, QStringLiteral("scanStarted")), 1000);
  EXPECT_EQ(usageValue(day.c, QStringLiteral("decision.grid.keep")), 100000);
}

TEST_F(UsageCounting, RangesCombineByBucketAndIgnoreNegatives) {
  QCoro::waitFor(Usage::start(config()));
  // The two buckets get the same numbers but combine them differently: libraryPhotos stays at 500
  // when 300 follows, while freedSize adds up to 800.
  Usage::range(UsageBucket::libraryPhotos, 500);
  Usage::range(UsageBucket::libraryPhotos, 300);
  Usage::range(UsageBucket::freedSize, 500);
  Usage::range(UsageBucket::freedSize, 300);
  // A negative value leaves no entry at all, which is why the check below expects nullopt and not
  // 0.
  Usage::range(UsageBucket::reclaimableSize, -1);
  // Durations are kept in whole milliseconds, rounded down: 1999 microseconds become 1.
  Usage::duration(UsageBucket::scanDuration, 1999us);
  const UsageDay& day = Usage::recorder()->state().days.at(QStringLiteral("2026-10-08"));
  EXPECT_EQ(usageValue(day.b, QStringLiteral("libraryPhotos")), 500);
  EXPECT_EQ(usageValue(day.b, QStringLiteral("freedSize")), 800);
  EXPECT_EQ(usageValue(day.b, QStringLiteral("reclaimableSize")), std::nullopt);
  EXPECT_EQ(usageValue(day.b, QStringLiteral("scanDuration")), 1);
}

TEST_F(UsageCounting, KeepsTheFourteenNewestActiveDays) {
  auto recorder = loadedRecorder();
  const QDate first(2026, 10, 8);
  // Fifteen days run from 8 to 22 October, so the first one falls out and 9 October becomes the
  // oldest.
  for (int i = 0; i < 15; ++i) {
    now = QDateTime(first.addDays(i), QTime(9, 0));
    recorder->count(UsageCounter::launch);
  }
  const QStringList& active = recorder->state().activeDays;
  EXPECT_EQ(active.size(), 14);
  EXPECT_EQ(active.first(), QStringLiteral("2026-10-09"));
  EXPECT_EQ(active.last(), QStringLiteral("2026-10-22"));
  // An older day than the fourteen newest is dropped at once.
  now = QDateTime(QDate(2026, 9, 1), QTime(9, 0));
  recorder->count(UsageCounter::launch);
  EXPECT_EQ(recorder->state().activeDays, active);
}

TEST_F(UsageCounting, ABurstOfCountsIsWrittenOnceTwoSecondsAfterTheFirst) {
  auto recorder = loadedRecorder();
  const int writesBefore = store->writes;
  for (int i = 0; i < 10; ++i) recorder->count(UsageCounter::uiError);
  EXPECT_TRUE(recorder->flushPending());
  advance(1s);
  // Later counts do not push the write back.
  for (int i = 0; i < 10; ++i) recorder->count(UsageCounter::uiError);
  // Now 1.999 s after the first count, still short of the two seconds; the next millisecond
  // triggers the write, which holds both bursts, 10 + 10 = 20.
  advance(999ms);
  EXPECT_EQ(store->writes, writesBefore);
  advance(1ms);
  EXPECT_FALSE(recorder->flushPending());
  EXPECT_EQ(store->writes, writesBefore + 1);
  EXPECT_EQ(at(stored(), {"days", "2026-10-08", "c", "uiError"}), "20");
  // A write asked for before a save that came sooner is not made again.
  recorder->count(UsageCounter::undo);
  QCoro::waitFor(recorder->flush());
  advance(2s);
  // One write for the burst and one for the flush. The fixture cannot cancel delayed work, so
  // whatever the last count scheduled still fires and must find nothing left to save.
  EXPECT_EQ(store->writes, writesBefore + 2);
}

TEST_F(UsageCounting, AFailedWriteIsRetriedWithTheNextSave) {
  auto recorder = loadedRecorder();
  store->failWrites = true;
  recorder->count(UsageCounter::undo);
  // The store throws here, yet flush() has to finish normally. The count stays in memory, so the
  // next save holds both, hence 2.
  QCoro::waitFor(recorder->flush());
  store->failWrites = false;
  recorder->count(UsageCounter::undo);
  QCoro::waitFor(recorder->flush());
  EXPECT_EQ(at(stored(), {"days", "2026-10-08", "c", "undo"}), "2");
}

TEST_F(UsageCounting, TurningOffDropsTheRecordsButKeepsTheBookkeeping) {
  store->text =
      QStringLiteral(R"({"enabled":true,"defaultOn":true,"installWeek":"2026-W41","activeDays":["2026-10-07"],)"
                     R"("days":{"2026-10-07":{"c":{"launch":2},"b":{},"v":"1.1.0","l":"de"}},"dailySwitch":true,)"
                     R"("samplePercent":40,"pendingEnv":{"schema":1,"week":"2026-W41"}})");
  auto recorder = loadedRecorder();
  QCoro::waitFor(recorder->setEnabled(false));
  recorder->count(UsageCounter::launch);
  const JsonValue state = stored();
  EXPECT_EQ(at(state, {"days"}), "{}");
  EXPECT_EQ(at(state, {"pendingEnv"}), "null");
  EXPECT_EQ(at(state, {"installWeek"}), R"("2026-W41")");
  // 8 October is listed although the only count came after turning off and was not recorded: a day
  // can become active without a count.
  EXPECT_EQ(at(state, {"activeDays"}), R"(["2026-10-07","2026-10-08"])");
  EXPECT_EQ(at(state, {"dailySwitch"}), "true");
  EXPECT_EQ(at(state, {"samplePercent"}), "40");
  EXPECT_EQ(at(state, {"noticeShown"}), "true");
  EXPECT_FALSE(recorder->flushPending());

  // This date lies in week 47, so an install week set anew on turning on would show up as a change
  // from week 41.
  now = QDateTime(QDate(2026, 11, 20), QTime(9, 0));
  QCoro::waitFor(recorder->setEnabled(true));
  EXPECT_EQ(at(stored(), {"installWeek"}), R"("2026-W41")");
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct DamagedCase {
  const char* name;
  const char* text;
};

// GoogleTest finds this by argument type and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedStoredState : public UsageFixture, public ::testing::WithParamInterface<DamagedCase> {};

// Every text claims to be enabled while the default is off, so `enabled` being false proves that
// one bad field discards the whole state and not just itself. No save is asked for, so loading
// alone must replace the damaged text.
TEST_P(DamagedStoredState, LoadsFreshAndIsOverwritten) {
  store->text = QString::fromUtf8(GetParam().text);
  auto recorder = loadedRecorder(/*defaultOn=*/false);
  EXPECT_EQ(recorder->state().enabled, false);
  EXPECT_FALSE(recorder->state().noticeShown);
  EXPECT_EQ(at(stored(), {"schema"}), "1");
  EXPECT_EQ(at(stored(), {"enabled"}), "false");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoredState,
    ::testing::Values(DamagedCase{"notJson", "{enabled:true"}, DamagedCase{"array", R"([{"enabled":true}])"},
                      DamagedCase{"daysAsList", R"({"enabled":true,"noticeShown":true,"days":[]})"},
                      DamagedCase{"flagAsText", R"({"enabled":true,"noticeShown":"yes"})"},
                      DamagedCase{"countAsText", R"({"enabled":true,"days":{"2026-10-08":{"c":{"launch":"1"}}}})"},
                      DamagedCase{"activeDayAsNumber", R"({"enabled":true,"activeDays":[20261008]})"},
                      DamagedCase{"pendingEnvAsText", R"({"enabled":true,"pendingEnv":"x"})"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(UsageCounting, AnUnreadableStoreGivesAFreshState) {
  store->text = QStringLiteral(R"({"enabled":false})");
  // The stored text says off and the default says on, so being enabled shows that the failed read
  // led to a fresh state and did not break the load.
  store->failReads = true;
  auto recorder = loadedRecorder(/*defaultOn=*/true);
  EXPECT_TRUE(recorder->enabled());
}

TEST_F(UsageCounting, NumbersAreTruncatedAndUnknownKeysIgnored) {
  // Fractions are cut, not rounded: 42.9 gives 42 and 3.7 gives 3. An exponent is accepted, so 1e3
  // is 1000. Unlike a known key of the wrong type, the unknown one does not make the state count
  // as damaged.
  store->text = QStringLiteral(R"({"enabled":true,"sampleRoll":42.9,"samplePercent":55.5,"future":{"x":1},)"
                               R"("days":{"2026-10-07":{"c":{"launch":3.7},"b":{"freedSize":1e3}}}})");
  auto recorder = loadedRecorder();
  EXPECT_EQ(recorder->state().sampleRoll, 42);
  EXPECT_EQ(recorder->state().samplePercent, 55);
  const UsageDay& day = recorder->state().days.at(QStringLiteral("2026-10-07"));
  EXPECT_EQ(usageValue(day.c, QStringLiteral("launch")), 3);
  EXPECT_EQ(usageValue(day.b, QStringLiteral("freedSize")), 1000);
  EXPECT_EQ(day.v, std::nullopt);
}

TEST_F(UsageCounting, TheSampleRollIsDrawnOnceAndClamped) {
  roll = 250;
  auto first = loadedRecorder();
  EXPECT_EQ(first->state().sampleRoll, 99);
  roll = 3;
  // A new draw would give 3, but this recorder finds the 99 that the first one saved while
  // loading.
  auto second = loadedRecorder();
  EXPECT_EQ(second->state().sampleRoll, 99);
}

using UsageNotice = UsageFixture;

TEST_F(UsageNotice, ShowsOnlyWhenOnByDefaultUnansweredAndSwitchedOn) {
  auto recorder = loadedRecorder(/*defaultOn=*/true);
  EXPECT_FALSE(recorder->shouldShowNotice());  // the daily switch is not known to be on yet
  server.setHandler([](const HttpRequest& request) {
    if (request.path == "/usage.json") return HttpResponse{200, R"({"daily":"on"})"};
    return HttpResponse{404, {}};
  });
  // The first recorder has no endpoint and cannot learn the switch. This one fetches it during
  // trySend(), and only then may the notice show.
  auto withService = loadedRecorder(/*defaultOn=*/true, /*withService=*/true);
  QCoro::waitFor(withService->trySend());
  EXPECT_TRUE(withService->shouldShowNotice());
  QCoro::waitFor(withService->noticeSeen());
  EXPECT_FALSE(withService->shouldShowNotice());
}

TEST_F(UsageNotice, NeverShowsWhenOffByDefaultOrAfterAChoice) {
  // The switch is stored as on, so it cannot be what hides the notice: first the default does,
  // then also the choice.
  store->text = QStringLiteral(R"({"dailySwitch":true,"switchFetchedDay":"2026-10-08"})");
  auto off = loadedRecorder(/*defaultOn=*/false);
  EXPECT_FALSE(off->shouldShowNotice());
  QCoro::waitFor(off->setEnabled(true));
  EXPECT_FALSE(off->shouldShowNotice());
}

}  // namespace
}  // namespace zandel::testing
