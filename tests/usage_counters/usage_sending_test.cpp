/*
 * Checks what the usage recorder sends over HTTP and what it keeps afterwards. A test puts a saved
 * state into the store as JSON text, sets the answers of a local server, loads a recorder, runs
 * `trySend` to its end and then compares request bodies and recorder state. The saved text has to
 * be in place before the recorder is loaded. Expected dates hang on the shared `now`, which lies
 * on 2026-10-08: that day is today, and earlier days are finished.
 */
#include <QSignalSpy>

#include "usage_fixture.h"

namespace zandel::testing {
namespace {

using namespace std::chrono_literals;

// A stored state that is on, with the given finished days, each recorded by
// version `version`.
QString stateWithDays(const QStringList& days, const QString& extra = {}, const QString& version = "1.1.0") {
  // Builds one record per day and joins them with commas, so an empty list gives an empty `days`
  // object. `extra` lands directly behind the closing brace of `days`, which is why a caller
  // starts it with a comma.
  QStringList records;
  for (const QString& day : days) {
    records << QStringLiteral(R"("%1":{"c":{"launch":1},"b":{},"v":"%2","l":"de"})").arg(day, version);
  }
  return QStringLiteral(R"({"enabled":true,"defaultOn":true,"installWeek":"2026-W41","sampleRoll":10,)"
                        R"("days":{%1}%2})")
      .arg(records.join(u','), extra);
}

QStringList consecutiveDays(QDate first, int count) {
  QStringList days;
  for (int i = 0; i < count; ++i) days << first.addDays(i).toString(Qt::ISODate);
  return days;
}

class UsageSending : public UsageFixture {
 protected:
  // The switch document and the answers to posts, by path.
  void serve(QByteArray switchDocument, std::function<int(const HttpRequest&)> postStatus = {}) {
    // The handler outlives this call, so it holds its own copies. A callback that refers to test
    // locals needs them alive until the last post. Without a callback, each path other than the
    // switch's gets 200.
    server.setHandler([switchDocument, postStatus](const HttpRequest& request) {
      if (request.path == "/usage.json") return HttpResponse{200, switchDocument};
      return HttpResponse{postStatus ? postStatus(request) : 200, {}};
    });
  }
  QList<QByteArray> postedBodies(const QByteArray& path = "/v1/usage") const {
    QList<QByteArray> bodies;
    for (const auto& request : server.requestsTo(path)) bodies << request.body;
    return bodies;
  }
  QStringList storedDays(const UsageRecorder& recorder) const {
    QStringList keys;
    for (const auto& entry : recorder.state().days) keys << entry.first;
    return keys;
  }
  // Waits, by the store's writes, until the condition holds.
  void waitUntil(const std::function<bool()>& condition) {
    // The condition is tested before each wait, so one that already holds returns at once.
    // Otherwise up to 20 writes are awaited, 5 s each. A failing `ASSERT_TRUE` leaves only this
    // helper, not the calling test.
    QSignalSpy written(store.get(), &MemoryUsageStore::written);
    for (int i = 0; i < 20 && !condition(); ++i) ASSERT_TRUE(written.wait(5000));
    ASSERT_TRUE(condition());
  }
};

// One saved day covers several filters: the unknown names `notACounter` and `bogus` and the zero
// `undo` disappear, while 150000 is cut to 100000.
TEST_F(UsageSending, PostsAFinishedDayAsTheDailyRecord) {
  store->text = QStringLiteral(
      R"({"enabled":true,"defaultOn":true,"installWeek":"2026-W05","sampleRoll":10,)"
      R"("activeDays":["2026-10-05","2026-10-06","2026-10-07"],)"
      R"("days":{"2026-10-06":{"c":{"scanStarted":3,"notACounter":5,"decision.grid.keep":150000,"undo":0},)"
      R"("b":{"scanDuration":65000,"libraryPhotos":500,"freedSize":1073741824,"bogus":1},"v":"1.1.0","l":"pt-BR"}}})");
  serve(R"({"daily":"on","env":"on"})");
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());

  const auto posts = server.requestsTo("/v1/usage");
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(posts[0].header("content-type"), "application/json");
  // 2026-10-06 is a Tuesday in week 41. Active days count from that Monday up to the reported day,
  // so 10-05 and 10-06 give 2 and 10-07 is left out. The old install week 2026-W05 goes out as
  // 2026-W40, the week before the day's own. The 65000 ms are 65 s and become 1-2m.
  EXPECT_EQ(posts[0].body, R"({"schema":1,"day":"2026-10-06","platform":"windows","version":"1.1.0","locale":"pt-BR",)"
                           R"("installWeek":"2026-W40","activeDaysThisWeek":2,)"
                           R"("counts":{"scanStarted":3,"decision.grid.keep":100000},)"
                           R"("buckets":{"scanDuration":"1-2m","libraryPhotos":"101-500","freedSize":"1-5GB"}})");
  // Nothing that could tell one installation or person from another.
  for (const char* header : {"cookie", "authorization"}) EXPECT_TRUE(posts[0].header(header).isEmpty()) << header;
  EXPECT_TRUE(storedDays(*recorder).isEmpty());
  EXPECT_EQ(recorder->state().lastDailyAt, now.toMSecsSinceEpoch());
  EXPECT_EQ(recorder->state().lastDailyAttemptDay, QStringLiteral("2026-10-08"));
  EXPECT_EQ(recorder->state().switchFetchedDay, QStringLiteral("2026-10-08"));
  EXPECT_EQ(server.requestsTo("/usage.json").first().method, "GET");
}

// An install week of 2026-W43 would lie after the reported day, so the day's own week 2026-W41
// goes out in its place. A record without `l` falls back to `en`, and empty counts do not stop the
// sending.
TEST_F(UsageSending, ReportsALaterDayAsItsOwnWeekAndTheInstallWeekNoLaterThanIt) {
  store->text =
      QStringLiteral(R"({"enabled":true,"installWeek":"2026-W43","sampleRoll":10,"activeDays":["2026-10-06"],)"
                     R"("days":{"2026-10-06":{"c":{},"b":{}, "v":"1.1.0"}}})");
  serve(R"({"daily":"on"})");
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());
  ASSERT_EQ(postedBodies().size(), 1);
  EXPECT_EQ(postedBodies()[0], R"({"schema":1,"day":"2026-10-06","platform":"windows","version":"1.1.0","locale":"en",)"
                               R"("installWeek":"2026-W41","activeDaysThisWeek":1,"counts":{},"buckets":{}})");
}

// `shapes` and `sizes` run in parallel, one entry per expected request. Only the length of
// `shapes` is checked before both are indexed, so a row needs lists of equal length.
struct ChunkCase {
  int days;
  QList<char> shapes;  // '[' for an array, '{' for a single record
  QList<int> sizes;
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.days << " days"; }

class UsageChunks : public UsageSending, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(UsageChunks, SendsSevenDaysToARequest) {
  store->text = stateWithDays(consecutiveDays(QDate(2026, 9, 28), GetParam().days));
  serve(R"({"daily":"on"})");
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());
  const auto bodies = postedBodies();
  ASSERT_EQ(bodies.size(), GetParam().shapes.size());
  for (qsizetype i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(bodies[i].front(), GetParam().shapes[i]);
    const auto parsed = JsonValue::parse(bodies[i]);
    ASSERT_TRUE(parsed);
    // A chunk of one day travels as a bare object, not as an array of one: 8 days make an array of
    // 7 and then a single record.
    EXPECT_EQ(parsed->isArray() ? static_cast<int>(parsed->toArray().size()) : 1, GetParam().sizes[i]);
  }
  EXPECT_TRUE(storedDays(*recorder).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, UsageChunks,
                         ::testing::Values(ChunkCase{9, {'[', '['}, {7, 2}}, ChunkCase{8, {'[', '{'}, {7, 1}},
                                           ChunkCase{7, {'['}, {7}}, ChunkCase{1, {'{'}, {1}}));

TEST_F(UsageSending, ARejectedChunkIsResentDayByDay) {
  const QStringList days = consecutiveDays(QDate(2026, 9, 30), 7);
  store->text = stateWithDays(days);
  // The array is refused; then each day gets its own answer.
  const QMap<QByteArray, int> perDay = {{"2026-09-30", 200}, {"2026-10-01", 404}, {"2026-10-02", 500},
                                        {"2026-10-03", 429}, {"2026-10-04", 408}, {"2026-10-05", 201},
                                        {"2026-10-06", 400}};
  serve(R"({"daily":"on"})", [&perDay](const HttpRequest& request) {
    if (request.body.startsWith('[')) return 400;
    const auto record = JsonValue::parse(request.body);
    return perDay.value(record->find(u"day")->toString().toUtf8(), 200);
  });
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());
  // One array and seven single posts make 8. The answers 200 and 201 deliver a day, and 400 and
  // 404 discard it as finally refused; 500, 429 and 408 keep it for a later pass.
  EXPECT_EQ(postedBodies().size(), 8);
  EXPECT_EQ(storedDays(*recorder), (QStringList{"2026-10-02", "2026-10-03", "2026-10-04"}));
}

TEST_F(UsageSending, ATooManyRequestsAnswerKeepsTheDaysUntilTomorrow) {
  store->text = stateWithDays({"2026-10-06", "2026-10-07"});
  int status = 429;
  serve(R"({"daily":"on"})", [&status](const HttpRequest&) { return status; });
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());
  EXPECT_EQ(storedDays(*recorder), (QStringList{"2026-10-06", "2026-10-07"}));
  EXPECT_EQ(recorder->state().lastDailyAttemptDay, QStringLiteral("2026-10-08"));

  // Unlike a 400, the 429 did not split the array, and it counts as today's attempt. A second pass
  // on 2026-10-08 therefore posts nothing and the total stays 1.
  QCoro::waitFor(recorder->trySend());
  EXPECT_EQ(postedBodies().size(), 1);
  EXPECT_EQ(server.requestsTo("/usage.json").size(), 1);  // fetched once per day

  // A new date opens both limits: the switch is fetched again, and the two kept days go out in one
  // further post.
  now = now.addDays(1);
  status = 200;
  QCoro::waitFor(recorder->trySend());
  EXPECT_EQ(postedBodies().size(), 2);
  EXPECT_EQ(server.requestsTo("/usage.json").size(), 2);
  EXPECT_TRUE(storedDays(*recorder).isEmpty());
}

TEST_F(UsageSending, DaysWithAnUnusableVersionAreDroppedUnsent) {
  // Only 10.20.300 is accepted. A suffix as in 1.1.0-beta, a four-digit part as in 1234.0.0 and a
  // missing `v` each make a day unsendable, and it is removed rather than kept for another try.
  store->text = QStringLiteral(
      R"({"enabled":true,"sampleRoll":10,"days":{)"
      R"("2026-10-05":{"c":{"launch":1},"v":"1.1.0-beta"},"2026-10-06":{"c":{"launch":1},"v":"1234.0.0"},)"
      R"("2026-10-07":{"c":{"launch":1},"v":"10.20.300"},"2026-10-04":{"c":{"launch":1}}}})");
  serve(R"({"daily":"on"})");
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());
  ASSERT_EQ(postedBodies().size(), 1);
  EXPECT_TRUE(postedBodies()[0].contains(R"("day":"2026-10-07","platform":"windows","version":"10.20.300")"));
  EXPECT_TRUE(storedDays(*recorder).isEmpty());
}

struct SwitchCase {
  const char* name;
  QByteArray document;
  int roll;
  bool daily;
  bool env;
  qint64 samplePercent;
  bool sent;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class UsageSwitch : public UsageSending, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(UsageSwitch, DecidesWhatMayLeave) {
  const SwitchCase& c = GetParam();
  roll = c.roll;
  // The text now holds `sampleRoll` twice, 10 from the helper and then null, and the test relies
  // on the later one so that the fixture's `roll` applies. With 10 in force the `notSampled` row
  // would be sent.
  store->text = stateWithDays({"2026-10-06"}, QStringLiteral(R"(,"sampleRoll":null)"));
  serve(c.document);
  auto recorder = loadedRecorder(true, true);
  recorder->count(UsageCounter::launch);  // today's record is never sent nor dropped
  QCoro::waitFor(recorder->trySend());
  EXPECT_EQ(recorder->state().dailySwitch, c.daily);
  EXPECT_EQ(recorder->state().envSwitch, c.env);
  EXPECT_EQ(recorder->state().samplePercent, c.samplePercent);
  EXPECT_EQ(postedBodies().size(), c.sent ? 1 : 0);
  // A day that may not be sent is dropped; today stays.
  EXPECT_EQ(storedDays(*recorder), QStringList{"2026-10-08"});
}

// A day is sent when the switch is the text `on` and the roll is below the percentage. 37.5 is
// rounded to 38, so roll 37 passes and 38 does not. Values are clamped: 250 gives 100, and -5
// gives 0, which stops even roll 0. An absent or null percentage means 100, while one given as
// text means 0.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageSwitch,
    ::testing::Values(
        SwitchCase{"sampled", R"({"daily":"on","env":"off","samplePercent":37.5})", 37, true, false, 38, true},
        SwitchCase{"notSampled", R"({"daily":"on","env":"off","samplePercent":37.5})", 38, true, false, 38, false},
        SwitchCase{"dailyOff", R"({"daily":"off","env":"on"})", 0, false, true, 100, false},
        SwitchCase{"dailyMissing", R"({"env":"on"})", 0, false, true, 100, false},
        SwitchCase{"dailyNotText", R"({"daily":true})", 0, false, false, 100, false},
        SwitchCase{"percentAbove", R"({"daily":"on","samplePercent":250})", 99, true, false, 100, true},
        SwitchCase{"percentBelow", R"({"daily":"on","samplePercent":-5})", 0, true, false, 0, false},
        SwitchCase{"percentAsText", R"({"daily":"on","samplePercent":"50"})", 0, true, false, 0, false},
        SwitchCase{"percentNull", R"({"daily":"on","samplePercent":null})", 99, true, false, 100, true}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(UsageSending, AFailedSwitchFetchChangesNothingAndIsTriedAgain) {
  store->text = stateWithDays({"2026-10-06"}, QStringLiteral(R"(,"dailySwitch":true,"samplePercent":50)"));
  server.setHandler([](const HttpRequest& request) {
    // The 503 carries a readable document that says off; the stored switch and the 50 percent
    // still survive, because the body of a failed answer is not applied.
    if (request.path == "/usage.json") return HttpResponse{503, R"({"daily":"off"})"};
    return HttpResponse{200, {}};
  });
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());
  EXPECT_TRUE(recorder->state().dailySwitch);
  EXPECT_EQ(recorder->state().samplePercent, 50);
  EXPECT_EQ(recorder->state().switchFetchedDay, std::nullopt);
  QCoro::waitFor(recorder->trySend());
  EXPECT_EQ(server.requestsTo("/usage.json").size(), 2);

  // A 200 alone is not enough: an array and text that is no JSON also count as failed fetches and
  // leave the day unset.
  for (QByteArray body : {QByteArray("[]"), QByteArray("not json")}) {
    server.setHandler([body](const HttpRequest&) { return HttpResponse{200, body}; });
    QCoro::waitFor(recorder->trySend());
    EXPECT_EQ(recorder->state().switchFetchedDay, std::nullopt) << body.constData();
  }
}

TEST_F(UsageSending, PrunesDaysOlderThanThirtyDays) {
  // Thirty days back from 2026-10-08 is 2026-09-08, so that day stays and 2026-09-07 goes. The
  // queued environment record ages too: week 36 ended on 2026-09-06, and it is discarded unsent
  // although its switch is on.
  store->text =
      stateWithDays({"2026-09-07", "2026-09-08"}, QStringLiteral(R"(,"pendingEnv":{"schema":1,"week":"2026-W36"})"));
  serve(R"({"daily":"off","env":"on"})");
  auto recorder = loadedRecorder(true, true);
  // Pruning happens before the switch drops the rest: check it alone first.
  QCoro::waitFor(recorder->trySend());
  EXPECT_FALSE(recorder->state().pendingEnv);
  EXPECT_TRUE(server.requestsTo("/v1/usage/env").isEmpty());

  store->text = stateWithDays({"2026-09-07", "2026-09-08"});
  // Answering 500 keeps a day that was tried, so a day missing afterwards was pruned and not
  // delivered.
  serve(R"({"daily":"on"})", [](const HttpRequest&) { return 500; });
  auto second = loadedRecorder(true, true);
  QCoro::waitFor(second->trySend());
  EXPECT_EQ(storedDays(*second), QStringList{"2026-09-08"});
}

TEST_F(UsageSending, QueuesAndPostsTheWeeklyEnvironmentRecord) {
  serve(R"({"daily":"on","env":"on"})");
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());  // fetches the switch
  FormatTally tally;
  tally.add(FileKind::jpeg, 1);
  tally.add(FileKind::raw, 3);
  // 8.5 GiB rounds to 9 and gives 8-16; 100 photos in 10 s are 10 per second and open 10-50. Of
  // the 4 files 3 are raw, hence `most`, and 1 jpeg is `some`.
  const ScanEnvironment environment{UsageDeviceClass::desktop, static_cast<qint64>(8.5 * (1LL << 30)), 100, 10s, tally};
  QCoro::waitFor(recorder->scanCompleted(environment));
  const QByteArray expected =
      R"({"schema":1,"week":"2026-W41","platform":"windows","version":"1.1.0","deviceClass":"desktop",)"
      R"("memoryTier":"8-16","scanRate":"10-50","formats":{"heic":"none","jpeg":"some","png":"none","raw":"most",)"
      R"("video":"none","other":"none"}})";
  waitUntil([&] { return !recorder->state().pendingEnv && server.requestsTo("/v1/usage/env").size() == 1; });
  EXPECT_EQ(postedBodies("/v1/usage/env").value(0), expected);
  EXPECT_EQ(server.requestsTo("/v1/usage/env").value(0).header("content-type"), "application/json");
  EXPECT_EQ(recorder->state().envSentWeek, QStringLiteral("2026-W41"));
  EXPECT_EQ(recorder->state().lastEnvAt, now.toMSecsSinceEpoch());

  // Once a week: a second scan queues nothing.
  QCoro::waitFor(recorder->scanCompleted(environment));
  EXPECT_FALSE(recorder->state().pendingEnv);
}

TEST_F(UsageSending, TheEnvironmentRecordStaysQueuedOnRetryAndTakesExactlyHalfAsMost) {
  serve(R"({"env":"on"})", [](const HttpRequest&) { return 503; });
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());
  FormatTally tally;
  tally.add(FileKind::jpeg, 3);
  tally.add(FileKind::png, 3);
  QCoro::waitFor(recorder->scanCompleted({UsageDeviceClass::desktop, 4LL << 30, 0, 0s, tally}));
  // The attempt is stamped even when it fails: after the 503 `lastEnvAt` is set, yet the record
  // stays queued and the week is not marked as sent.
  waitUntil([&] { return server.requestsTo("/v1/usage/env").size() == 1 && recorder->state().lastEnvAt; });
  ASSERT_TRUE(recorder->state().pendingEnv);
  // 3 of 6 files is exactly half, which already counts as `most`, so two formats can hold it at
  // once. A scan of zero length gets the top rate.
  EXPECT_EQ(at(*recorder->state().pendingEnv, {"formats"}),
            R"({"heic":"none","jpeg":"most","png":"most","raw":"none","video":"none","other":"none"})");
  EXPECT_EQ(at(*recorder->state().pendingEnv, {"memoryTier"}), R"("<=8")");
  EXPECT_EQ(at(*recorder->state().pendingEnv, {"scanRate"}), R"("500+")");
  EXPECT_EQ(recorder->state().envSentWeek, std::nullopt);
}

TEST_F(UsageSending, NoEnvironmentRecordWithoutKnownMemory) {
  serve(R"({"env":"on"})");
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->scanCompleted({UsageDeviceClass::desktop, 0, 10, 1s, {}}));
  EXPECT_FALSE(recorder->state().pendingEnv);
}

TEST_F(UsageSending, TheTwoKindsAreNeverSentWithinSixHours) {
  store->text = stateWithDays({"2026-10-06"}, QStringLiteral(R"(,"pendingEnv":{"schema":1,"week":"2026-W41"})"));
  serve(R"({"daily":"on","env":"on"})");
  {
    // The first recorder lives only in this block, so the next one has to learn of the environment
    // post from the store. With both kinds due, the environment record goes first.
    auto recorder = loadedRecorder(true, true);
    QCoro::waitFor(recorder->trySend());
    EXPECT_EQ(server.requestsTo("/v1/usage/env").size(), 1);
    // Not again in this process, whatever the time.
    now = now.addDays(1);
    QCoro::waitFor(recorder->trySend());
    EXPECT_TRUE(postedBodies().isEmpty());
  }
  // A new process: the environment record went out 24 h ago.
  auto restarted = loadedRecorder(true, true);
  // The clock stands 24 h after the post here, so going back 20 h leaves 4 h, inside the six-hour
  // gap; the 3 h added below make 7 h, outside it.
  now = now.addSecs(-20 * 3600);  // only 4 h after the environment record
  QCoro::waitFor(restarted->trySend());
  EXPECT_TRUE(postedBodies().isEmpty());
  now = now.addSecs(3 * 3600);  // 7 h after it
  QCoro::waitFor(restarted->trySend());
  EXPECT_EQ(postedBodies().size(), 1);
}

TEST_F(UsageSending, AStampFromAClockSetBackDoesNotBlock) {
  // A stamp 48 h ahead gives a negative age. Taken as simply less than six hours, it would hold
  // back the daily record until the clock had caught up.
  const qint64 twoDaysAhead = now.addDays(2).toMSecsSinceEpoch();
  store->text = stateWithDays({"2026-10-06"}, QStringLiteral(R"(,"lastEnvAt":%1)").arg(twoDaysAhead));
  serve(R"({"daily":"on"})");
  auto recorder = loadedRecorder(true, true);
  QCoro::waitFor(recorder->trySend());
  EXPECT_EQ(postedBodies().size(), 1);
}

TEST_F(UsageSending, GoingToTheBackgroundSavesThenSends) {
  store->text = stateWithDays({"2026-10-06"});
  serve(R"({"daily":"on"})");
  QCoro::waitFor(Usage::start(config(true, true)));
  QSignalSpy received(&server, &LocalHttpServer::requestReceived);
  // The pass started by `start` is still running; this one returns at once.
  Usage::appBackgrounded();
  waitUntil([&] { return Usage::recorder()->state().days.count(QStringLiteral("2026-10-06")) == 0; });
  // One body in total shows that the overlapping passes did not send the day twice. The test
  // itself counts nothing, so the launch checked below was recorded during start-up.
  EXPECT_EQ(postedBodies().size(), 1);
  EXPECT_EQ(at(stored(), {"days", "2026-10-08", "c", "launch"}), "1");
}

}  // namespace
}  // namespace zandel::testing
