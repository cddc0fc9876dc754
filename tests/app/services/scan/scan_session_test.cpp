// The scan session without a window, over the scripted engine: the states a
// run goes through and the signal of each, the ways it ends, a followed scan,
// a run whose drawer left, and a run whose settings cannot be saved.
#include "services/scan/scan_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include "app/services/scan/scan_run_test.h"
#include "app/services/scan/scripted_scan.h"
#include "services/core/signal_wait.h"
#include "services/storage/preferences_store.h"
#include "src/engine/engine_calls.h"

namespace zandel {
namespace {

using testing::await;
using testing::ScriptedScan;
using State = ScanSession::State;
using namespace std::chrono_literals;

// Each test calls makeSession first, since startRun uses the session, and the recorders then catch
// every state from the first on.
class ScanSessionTest : public testing::ScanRunTest {
 protected:
  void TearDown() override {
    // The session goes first, while the engine and the environment that the base class takes down
    // are still there.
    session.reset();
    ScanRunTest::TearDown();
  }

  // A session whose states are recorded, each with whether a run was under
  // way when its signal came.
  void makeSession(std::function<bool()> wanted = {}) {
    session = std::make_unique<ScanSession>(std::move(wanted));
    // The session is also the connection's context, so the recording ends with it. isUnderWay is
    // read inside the handler because its value at the moment of the signal is what counts.
    QObject::connect(session.get(), &ScanSession::stateChanged, session.get(), [this](State state) {
      states << state;
      underWay << session->isUnderWay();
    });
  }
  // Starts a run and returns the scan the engine was asked for.
  std::optional<ScriptedScan> startRun(QCoro::Task<>& running, const QStringList& roots,
                                       const QSet<QString>& lowerPriority = {}) {
    // Counted before the run starts, because a test may start several runs on one engine and the
    // last scan could otherwise be an earlier run's.
    const int before = ScriptedScan::scansStarted(engine);
    // The task belongs to the caller and is still unfinished when this method returns; the test
    // awaits it once it has ended the scan.
    running = session->run(roots, lowerPriority);
    if (!waitFor([&] { return ScriptedScan::scansStarted(engine) > before; })) return std::nullopt;
    return ScriptedScan::last(engine);
  }
  QStringList loggedEvents() const { return testing::eventNames(log()); }

  std::unique_ptr<ScanSession> session;
  QList<State> states;
  // Runs parallel to states: entry i tells whether the run was under way when states[i] was
  // signalled.
  QList<bool> underWay;
};

// Names match exactly, so "Analyzing" with a capital and an empty name both fall to other.
TEST(ScanPhaseTest, TheEnginesPhaseNamesAndAnyOther) {
  const std::pair<std::string, ScanPhase> cases[] = {
      {"scanning", ScanPhase::scanning}, {"preparing", ScanPhase::preparing}, {"analyzing", ScanPhase::analyzing},
      {"grouping", ScanPhase::grouping}, {"Analyzing", ScanPhase::other},     {"", ScanPhase::other},
  };
  for (const auto& [wire, phase] : cases) EXPECT_EQ(scanPhaseFromWire(wire), phase) << wire;
}

TEST_F(ScanSessionTest, ARunGoesThroughItsStatesAndStaysUnderWayUntilItsFollowUpEnds) {
  Clock::TimePoint now = Clock::now();
  // The clock reads now by reference, so adding to it moves the session's time without any
  // waiting.
  Clock::setForTesting([&now] { return now; });
  makeSession();
  PendingSignal summaryClosed;
  std::optional<ScanSession::Completed> handedOn;
  // The follow-up holds the run open until summaryClosed completes, which lets the test look at a
  // session that is completed yet still under way.
  session->setFollowUp([&](ScanSession::Completed completed) -> QCoro::Task<> {
    handedOn = std::move(completed);
    auto closed = summaryClosed.wait();
    co_await std::move(closed);
  });
  // The spies are attached before the run starts, so the first signals are counted too.
  QSignalSpy loaded(session.get(), &ScanSession::settingsLoaded);
  QSignalSpy progress(session.get(), &ScanSession::progressChanged);
  QSignalSpy ticks(session.get(), &ScanSession::elapsedChanged);
  testing::FreedMemoryReturns returns;

  QCoro::Task<> running;
  std::optional<ScriptedScan> scan = startRun(running, {"/a", "/b"}, {"/b"});
  ASSERT_TRUE(scan);
  // The flag is true for the roots in the lower-priority set, here "/b" alone.
  EXPECT_EQ(scan->roots, (std::vector<ScanRootDto>{{"/a", false}, {"/b", true}}));
  EXPECT_EQ(states, (QList<State>{State::starting, State::scanning}));
  EXPECT_TRUE(session->isScanning());
  EXPECT_EQ(session->roots(), (QStringList{"/a", "/b"}));
  EXPECT_EQ(loaded.size(), 1);
  EXPECT_TRUE(session->elapsedTimer()->isActive());

  scan->progress("analyzing", 1, 4);
  scan->progress("analyzing", 2, 4);
  // Posted events reach the session through the event loop, so both have to arrive before the
  // counts are read.
  ASSERT_TRUE(waitFor([&] { return progress.size() == 2; }));
  EXPECT_EQ(progress.at(0).at(0).toBool(), true) << "a new phase";
  EXPECT_EQ(progress.at(1).at(0).toBool(), false) << "counts within the phase";
  EXPECT_EQ(session->phase(), ScanPhase::analyzing);
  EXPECT_EQ(session->at(), 2);
  EXPECT_EQ(session->total(), 4);
  // The clock has stood still since the run began, so the elapsed time is exactly these 90
  // seconds.
  now += 90s;
  session->refreshElapsed();
  EXPECT_EQ(ticks.size(), 1);
  EXPECT_EQ(session->elapsed(), 90s);

  // A summary alone does not complete a run: the stream has to end after it, and an error in
  // between would still fail the run.
  scan->done(ScriptedScan::summary(4));
  scan->end();
  ASSERT_TRUE(waitFor([&] { return session->state() == State::completed; }));
  EXPECT_EQ(states, (QList<State>{State::starting, State::scanning, State::completing, State::completed}));
  EXPECT_FALSE(session->isScanning());
  EXPECT_FALSE(session->elapsedTimer()->isActive());
  ASSERT_TRUE(handedOn);
  EXPECT_EQ(handedOn->roots, (QStringList{"/a", "/b"}));
  EXPECT_EQ(handedOn->summary.totalPhotos, 4);
  EXPECT_EQ(returns.count(), 1) << "the scan's freed memory goes back once it is done";
  // The settings are announced twice, once when loaded at the start and once after the roots were
  // saved.
  ASSERT_EQ(loaded.size(), 2);
  EXPECT_EQ(loaded.at(1).at(0).value<AppSettings>().lastScanRoots, (QStringList{"/a", "/b"})) << "as saved";

  // While the summary is open a second run is refused.
  await(session->run({"/c"}, {}));
  EXPECT_EQ(ScriptedScan::scansStarted(engine), 1);
  // This lets the follow-up return, and with it the run, which only then goes to idle.
  summaryClosed.complete();
  await(std::move(running));
  EXPECT_EQ(session->state(), State::idle);
  // These are starting, scanning, completing, completed and idle; only the last finds the run
  // over.
  EXPECT_EQ(underWay, (QList<bool>{true, true, true, true, false}));
  EXPECT_EQ(returns.count(), 1);
  // Two progress events within the same phase leave a single scan_phase entry.
  EXPECT_EQ(loggedEvents().filter(QStringLiteral("scan_")), (QStringList{"scan_start", "scan_phase", "scan_complete"}));
}

TEST_F(ScanSessionTest, FailuresAndACancelEndTheRunAtOnce) {
  // Each case brings its own way to end a run and what should be seen afterwards. All of them use
  // one session in turn, which also shows that a failed or cancelled session can run again.
  const struct {
    const char* name;
    std::function<void(ScanSession&, ScriptedScan&)> end;
    State state;
    bool errorShown;
    const char* logged;
  } cases[] = {
      {"stream ends without a summary",
       [](ScanSession&, ScriptedScan& s) {
         s.progress("grouping", 0, 0);
         s.end();
       },
       State::failed, true, "scan_ended_without_summary"},
      {"engine error after the summary",
       [](ScanSession&, ScriptedScan& s) {
         s.done(ScriptedScan::summary(2));
         s.fail("disk gone");
       },
       State::failed, true, "scan_failed"},
      {"cancelled",
       [](ScanSession& session, ScriptedScan& s) {
         s.progress("analyzing", 3, 9);
         // Without this wait the count could still be zero when the cancel comes, and the check
         // that a cancel resets it would prove nothing.
         ASSERT_TRUE(waitFor([&] { return session.at() == 3; }));
         session.cancel();
       },
       State::cancelled, false, "scan_cancelled"},
  };
  makeSession();
  testing::FreedMemoryReturns returns;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The session is reused, so the recorders must be emptied or the states of the previous case
    // would be compared too.
    states.clear();
    underWay.clear();
    QCoro::Task<> running;
    std::optional<ScriptedScan> scan = startRun(running, {"/a"});
    ASSERT_TRUE(scan);
    c.end(*session, *scan);
    ASSERT_TRUE(waitFor([&] { return session->state() == c.state; }));
    EXPECT_EQ(states, (QList<State>{State::starting, State::scanning, c.state}));
    EXPECT_EQ(underWay, (QList<bool>{true, true, false})) << "over with its last state";
    // The error shown is a general text; the engine's own "disk gone" does not appear in it. A
    // cancel shows none.
    EXPECT_EQ(session->errorText(),
              c.errorShown ? std::optional<QString>(QStringLiteral("Something went wrong. Please try again."))
                           : std::nullopt);
    if (c.state == State::cancelled) {
      EXPECT_EQ(session->at(), 0) << "a cancel resets the counts";
    }
    EXPECT_FALSE(session->elapsedTimer()->isActive());
    EXPECT_TRUE(loggedEvents().contains(QLatin1String(c.logged)));
    // Unlike a completed run, which goes back to idle, a failed or cancelled one keeps its last
    // state after the task has finished.
    await(std::move(running));
    EXPECT_EQ(session->state(), c.state) << "the run's end changes nothing more";
    EXPECT_EQ(returns.count(), 0) << "only a delivered summary gives memory back";
  }
  EXPECT_FALSE(ScriptedScan::last(engine)->progress("analyzing", 4, 9)) << "the cancelled stream was dropped";
}

TEST_F(ScanSessionTest, AFollowedScanLogsNothingAndRestsInItsOutcome) {
  makeSession();
  testing::FreedMemoryReturns returns;
  // The test starts this scan itself, so the engine has the call at once, and the session takes
  // over only the stream.
  ScanEventStream stream = scanLibrary({{"/photos", false}}, ScanOptionsDto{});
  std::optional<ScriptedScan> scan = ScriptedScan::last(engine);
  session->follow(std::move(stream));
  EXPECT_TRUE(session->isUnderWay());
  scan->progress("analyzing", 1, 2);
  scan->done(ScriptedScan::summary(2));
  scan->end();
  ASSERT_TRUE(waitFor([&] { return session->state() == State::completed; }));
  // There is no starting or completing here, and the session stays completed instead of going on
  // to idle.
  EXPECT_EQ(states, (QList<State>{State::scanning, State::completed}));
  EXPECT_FALSE(session->isUnderWay());
  ASSERT_TRUE(session->summary());
  EXPECT_EQ(session->summary()->totalPhotos, 2);
  // The count stays at the last progress event, 1 of 2, even though the summary reports 2 photos.
  EXPECT_EQ(session->at(), 1);
  EXPECT_EQ(returns.count(), 1) << "the scan's freed memory goes back once it is done";
  EXPECT_TRUE(loggedEvents().filter(QStringLiteral("scan_")).isEmpty());
}

TEST_F(ScanSessionTest, ARunWhoseDrawerLeftWhileItsSettingsLoadedScansNothing) {
  // The predicate says the run is no longer wanted. The session still passes through starting,
  // then returns to idle without asking the engine for a scan.
  makeSession([] { return false; });
  await(session->run({"/a"}, {}));
  EXPECT_EQ(ScriptedScan::scansStarted(engine), 0);
  EXPECT_EQ(states, (QList<State>{State::starting, State::idle}));
  EXPECT_FALSE(session->isUnderWay());
}

// The scanning view used to stay up for good, its cancel doing nothing.
TEST_F(ScanSessionTest, ARunWhoseFoldersCannotBeSavedEndsAndReportsTheFailure) {
  makeSession();
  bool followedUp = false;
  session->setFollowUp([&followedUp](ScanSession::Completed) -> QCoro::Task<> {
    followedUp = true;
    co_return;
  });
  QCoro::Task<> running;
  // The run has to be scanning before the preferences are spoiled below; the failure then falls on
  // saving the roots, not on loading the settings.
  std::optional<ScriptedScan> scan = startRun(running, {"/a"});
  ASSERT_TRUE(scan);
  // A folder where the preferences file was: nothing can be written there.
  const QString preferences = await(PreferencesStore::obtain())->filePath();
  // The file has to go first, since mkpath cannot make a folder where a file stands.
  QFile::remove(preferences);
  ASSERT_TRUE(QDir().mkpath(preferences));
  scan->done(ScriptedScan::summary(1));
  scan->end();
  // The failure comes out of the run's own task, and the session ends idle rather than failed,
  // with the follow-up never called.
  EXPECT_TRUE(testing::failsWith<PreferencesError>(std::move(running)));
  EXPECT_EQ(session->state(), State::idle);
  EXPECT_FALSE(session->isScanning());
  EXPECT_FALSE(session->isUnderWay());
  EXPECT_FALSE(followedUp);
}

}  // namespace
}  // namespace zandel
