// The scan screen over the scripted engine: choosing folders, the prefill,
// the scanning view, every way a run ends, cancelling, and what a completed
// run leaves in the settings.
#include "screens/scan/scan_screen.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include "app/accessible_names.h"
#include "app/desktop_input.h"
#include "app/services/scan/scan_run_test.h"
#include "app/services/scan/scripted_scan.h"
#include "screens/settings/settings_screen.h"
#include "services/core/clock.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "services/settings/welcome_animation.h"
#include "services/storage/volume_roots.h"
#include "shell/app_navigator.h"
#include "support/await.h"
#include "support/files.h"
#include "support/local_http_server.h"
#include "widgets/chip.h"
#include "widgets/circular_progress.h"
#include "widgets/file_dialogs.h"
#include "zandel_ui_kit/update_checker.h"
#include "zandel_ui_kit/update_prompt_dialog.h"

namespace zandel {
namespace {

using testing::await;
using testing::ScriptedScan;
using namespace std::chrono_literals;

// Stands in for the folder dialog: each request takes the next answer from a list the fixture
// owns. Only a pointer to the list is kept, so the list must outlive the picker, and an answer has
// to be queued before the button that asks for it is pressed.
class FakePicker : public FileDialogs {
 public:
  explicit FakePicker(QList<std::optional<QString>>* answers) : answers_(answers) {}
  QCoro::Task<std::optional<QString>> pickFolder(QWidget*, QString title) override {
    // Stored before the answer is taken, so a test that waits for the list to empty can then read
    // the title.
    lastTitle = title;
    // An empty list answers like a cancelled dialog, because takeFirst() needs at least one entry.
    // A queued nullopt gives the same answer but also shrinks the list, which lets a test wait for
    // the cancel to be taken.
    std::optional<QString> answer = answers_->isEmpty() ? std::nullopt : answers_->takeFirst();
    co_return answer;
  }
  QString lastTitle;

 private:
  QList<std::optional<QString>>* answers_;
};

// Drives one screen in a real window through its widgets, found by object name, while the base
// class brings the engine, the log and waitFor(). A test may open the screen several times: it
// deletes window_ and sets it to null first, and open() then replaces all three pointers. Between
// those steps screen_ and navigator_ must not be used.
class ScanScreenTest : public testing::ScanRunTest {
 protected:
  void SetUp() override {
    ScanRunTest::SetUp();
    FileDialogs::setForTesting(&picker_);
  }
  void TearDown() override {
    // The registered pointer leads to a member of this fixture, so it is withdrawn before the
    // fixture goes away.
    FileDialogs::setForTesting(nullptr);
    // Null for a test that has closed its last window itself, which makes this a no-op. A test
    // that deletes the window without clearing the pointer would have it deleted twice here.
    delete window_;
    // Comes after the window is gone and before the base class tears down, so that work still in
    // flight ends while what the base class set up is there.
    finishLeftovers();
    ScanRunTest::TearDown();
  }

  // Stores `stored`, opens the screen as the navigator's home and waits for
  // its first settings load and prefill.
  ScanScreen* open(const AppSettings& stored = {}, ScanScreen::CrashReportOffer offer = {},
                   UpdateChecker* checker = nullptr) {
    // Saved before the screen exists, since the screen loads its settings from storage when it
    // opens. With the default argument this writes default settings over whatever an earlier
    // open() in the same test had stored.
    await(stored.save());
    window_ = new QWidget();
    window_->resize(1000, 800);
    navigator_ = new AppNavigator(window_);
    // The navigator is sized by hand to match the window; a test that resizes one resizes the
    // other too.
    navigator_->resize(1000, 800);
    navigator_->registerRoute(QStringLiteral("/settings"), [] { return new SettingsScreen(); });
    screen_ = new ScanScreen(nullptr, checker);
    // Has to be in place before show(), because the offer is made after the first frame. An empty
    // function is not handed over, so the screen keeps what it was constructed with.
    if (offer) screen_->setCrashReportOffer(std::move(offer));
    navigator_->setHome(screen_);
    window_->show();
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns a pointer. A timeout is recorded as a failure and the test goes on with a
    // screen that may lack its prefill.
    EXPECT_TRUE(waitFor([this] { return screen_->isPrefillFinished(); }));
    return screen_;
  }

  // The shown control of that name (closed dialogs may linger until deleted).
  template <class T>
  T* find(const QString& name) const {
    // A visible match wins; without one the first hidden match is returned. So null means that the
    // screen has no such widget at all, while a non-null result says nothing about visibility,
    // which is why tests check isVisible() separately. Only descendants of the screen are
    // searched, not other pages of the navigator.
    const QList<T*> found = screen_->findChildren<T*>(name);
    for (T* w : found) {
      if (w->isVisible()) return w;
    }
    return found.isEmpty() ? nullptr : found.first();
  }
  // Hidden widgets are included, and the order is that of the object tree. Tests rely on this
  // order when they take first() and last() as the controls of the first and last folder row.
  QList<QWidget*> all(const QString& name) const { return screen_->findChildren<QWidget*>(name); }
  void click(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    // ASSERT leaves only click(), not the test that called it; the test runs on with a recorded
    // failure.
    ASSERT_NE(button, nullptr) << name.toStdString();
    if (button->window() != screen_->window()) {
      button->click();  // a dialog's own window
    } else {
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }
  void pick(const QString& path) {
    // Queued before the click, because the picker takes its answer when it is asked. The path need
    // not exist on disk.
    answers_ << path;
    click(QStringLiteral("home.addFolder"));
    // An empty list shows that the answer was taken, not yet that the screen has used it; the
    // events processed next let the screen finish adding the folder.
    waitFor([&] { return answers_.isEmpty(); });
    QCoreApplication::processEvents();
  }
  // Presses the scan button and returns the scan the engine was asked for.
  std::optional<ScriptedScan> startScan() {
    // Read before the click, so that a scan started earlier in the same test cannot satisfy the
    // wait. For a third scan, before is 2 and the wait ends at 3. A timeout gives nullopt, which
    // callers check before they use the script.
    const int before = ScriptedScan::scansStarted(engine);
    click(QStringLiteral("home.scanFolders"));
    if (!waitFor([&] { return ScriptedScan::scansStarted(engine) > before; })) return std::nullopt;
    return ScriptedScan::last(engine);
  }
  // Lets what the screen left running end inside this test: the steps on
  // worker threads and the coroutine steps they resume, until none is left.
  static void finishLeftovers() {
    // One pass is not enough: a finished worker step can resume a coroutine through the event
    // queue, and that coroutine can start another worker. The loop therefore drains both pools,
    // then the events, and repeats while either pool is busy again.
    do {
      QThreadPool::globalInstance()->waitForDone();
      volumeQueryPool()->waitForDone();
      // Sent explicitly because processEvents() called outside a running event loop leaves
      // deleteLater() requests waiting.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    } while (QThreadPool::globalInstance()->activeThreadCount() > 0 || volumeQueryPool()->activeThreadCount() > 0);
  }
  // For use while the scanning view is up: the label that find() returns is read without a null
  // check.
  QString statusText() const { return find<QLabel>(QStringLiteral("scan.status"))->text(); }

  // Declared before picker_, which holds its address, so it is destroyed after the picker.
  QList<std::optional<QString>> answers_;
  FakePicker picker_{&answers_};
  QWidget* window_ = nullptr;
  AppNavigator* navigator_ = nullptr;
  ScanScreen* screen_ = nullptr;
};

TEST_F(ScanScreenTest, TheScanButtonAndLowerPriorityChipsFollowTheSelection) {
  open();
  // find() falls back to hidden widgets, so null here means the button does not exist, not just
  // that it is out of sight.
  EXPECT_EQ(find<QPushButton>(QStringLiteral("home.scanFolders")), nullptr) << "no button without folders";
  EXPECT_NE(find<QLabel>(QStringLiteral("home.emptyState")), nullptr);

  pick(QStringLiteral("/photos/a"));
  EXPECT_EQ(picker_.lastTitle, QStringLiteral("Select a photo library folder"));
  EXPECT_EQ(find<QPushButton>(QStringLiteral("home.scanFolders"))->text(), QStringLiteral("Scan Library"));
  // With one folder there is nothing to rank it against, so no chip is offered; the second folder
  // brings a chip to both rows.
  EXPECT_TRUE(all(QStringLiteral("home.lowerPriority")).isEmpty());
  EXPECT_EQ(find<QLabel>(QStringLiteral("home.multiFolderHint")), nullptr);

  pick(QStringLiteral("/photos/b"));
  EXPECT_EQ(find<QPushButton>(QStringLiteral("home.scanFolders"))->text(), QStringLiteral("Scan 2 Libraries"));
  EXPECT_EQ(all(QStringLiteral("home.lowerPriority")).size(), 2) << "a chip on every row";
  EXPECT_NE(find<QLabel>(QStringLiteral("home.multiFolderHint")), nullptr);

  // pick() only takes a path, so the cancelled request is spelt out by hand. The wait ends when
  // the nullopt has been taken from the list.
  answers_ << std::nullopt;  // the person cancels the picker
  click(QStringLiteral("home.addFolder"));
  waitFor([&] { return answers_.isEmpty(); });
  EXPECT_EQ(screen_->roots().size(), 2);
  pick(QStringLiteral("/photos/a"));  // already selected
  // Picking a selected folder again neither doubles it nor moves it to the end.
  EXPECT_EQ(screen_->roots(), (QStringList{"/photos/a", "/photos/b"}));
  pick(QStringLiteral("/photos/a/"));  // spelt differently: another folder
  EXPECT_EQ(screen_->roots().size(), 3);
  // Back to two folders, so that first() and last() below mean the rows of a and b.
  screen_->removeRoot(QStringLiteral("/photos/a/"));

  // Mark a as lower priority, then remove b: the chip goes, the mark stays.
  QTest::mouseClick(qobject_cast<Chip*>(all(QStringLiteral("home.lowerPriority")).first()), Qt::LeftButton);
  EXPECT_TRUE(screen_->lowerPriorityRoots().contains(QStringLiteral("/photos/a")));
  QTest::mouseClick(qobject_cast<QAbstractButton*>(all(QStringLiteral("home.removeFolder")).last()), Qt::LeftButton);
  EXPECT_EQ(screen_->roots(), QStringList{"/photos/a"});
  EXPECT_TRUE(all(QStringLiteral("home.lowerPriority")).isEmpty());
  // The mark is still passed to the engine for a folder that is alone and shows no chip, so it
  // counts again as soon as another folder joins.
  EXPECT_EQ(screen_->scanRootDtos(), (std::vector<ScanRootDto>{{"/photos/a", true}}));

  screen_->removeRoot(QStringLiteral("/photos/a"));
  EXPECT_EQ(find<QPushButton>(QStringLiteral("home.scanFolders")), nullptr);
  // Removing the marked folder itself drops its mark; only the removal of its neighbour left it
  // alone.
  EXPECT_TRUE(screen_->lowerPriorityRoots().isEmpty());
}

TEST_F(ScanScreenTest, RecentFoldersTickIntoTheSelectionAndOut) {
  AppSettings stored;
  stored.recentLibraries = {QStringLiteral("/r/one"), QStringLiteral("/r/two")};
  open(stored);
  EXPECT_TRUE(screen_->roots().isEmpty()) << "recent folders but no last roots: nothing prefilled";
  auto* header = find<QToolButton>(QStringLiteral("home.recent"));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->text(), QStringLiteral("Recent (2)"));
  QTest::mouseClick(header, Qt::LeftButton);
  const auto boxes = screen_->findChildren<QCheckBox*>(QStringLiteral("home.recentFolder"));
  // Checked with ASSERT because the boxes are indexed next.
  ASSERT_EQ(boxes.size(), 2);
  boxes[1]->click();
  EXPECT_EQ(screen_->roots(), QStringList{"/r/two"});
  // Looked up again, so this test does not depend on the box surviving the first tick. That it
  // does survive is checked in ThePickerChangesInPlaceAndTheFocusStays.
  screen_->findChildren<QCheckBox*>(QStringLiteral("home.recentFolder"))[1]->click();
  EXPECT_TRUE(screen_->roots().isEmpty());
}

// Three starts in one test: last roots of which one is missing, no history at all, and a history
// whose only last root is missing. Each start closes the window of the one before.
TEST_F(ScanScreenTest, PrefillTakesTheLastRootsThatStillExistElseThePicturesFolderOnlyOnAFirstStart) {
  QTemporaryDir folders;
  const QString kept = folders.filePath(QStringLiteral("kept"));
  const QString alsoKept = folders.filePath(QStringLiteral("also"));
  QDir().mkpath(kept);
  QDir().mkpath(alsoKept);
  AppSettings stored;
  stored.lastScanRoots = {alsoKept, folders.filePath(QStringLiteral("gone")), kept};
  open(stored);
  // The missing folder is left out and the others keep their stored order: also, gone, kept
  // becomes also, kept.
  EXPECT_EQ(screen_->roots(), (QStringList{alsoKept, kept}));
  EXPECT_EQ(find<QPushButton>(QStringLiteral("home.scanFolders"))->text(), QStringLiteral("Scan 2 Libraries"));
  delete window_;
  // Cleared so that TearDown does not delete the window again should the test stop before the next
  // open().
  window_ = nullptr;

  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  ASSERT_TRUE(QDir().mkpath(pictures));
  // Saves default settings over the ones above, so neither recent folders nor last roots remain
  // and the start counts as a first one.
  open();
  EXPECT_EQ(screen_->roots(), QStringList{pictures});
  EXPECT_EQ(find<QPushButton>(QStringLiteral("home.scanFolders"))->text(), QStringLiteral("Scan Library"));
  delete window_;
  window_ = nullptr;

  AppSettings withRecent;
  withRecent.recentLibraries = {QStringLiteral("/r/one")};
  withRecent.lastScanRoots = {folders.filePath(QStringLiteral("gone"))};
  open(withRecent);
  // The pictures folder is still on disk here, so the empty selection shows that a recent folder
  // is enough to rule out the fallback.
  EXPECT_TRUE(screen_->roots().isEmpty());
  QDir(pictures).removeRecursively();
}

TEST_F(ScanScreenTest, ACompletedRunUpdatesRecentAndLastRootsAndOpensTheSummary) {
  AppSettings stored;
  // One of the scanned folders is already in the middle of the list, to show that it moves rather
  // than appears twice.
  stored.recentLibraries = {QStringLiteral("/x"), QStringLiteral("/a"), QStringLiteral("/y")};
  open(stored);
  pick(QStringLiteral("/a"));
  pick(QStringLiteral("/b"));
  EXPECT_TRUE(find<QWidget>(QStringLiteral("nav.trash"))->isVisible());
  std::optional<ScriptedScan> scan = startScan();
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->roots, (std::vector<ScanRootDto>{{"/a", false}, {"/b", false}}));
  EXPECT_TRUE(screen_->session()->isScanning());
  // The button still exists, and find() returns it even when hidden, so its visibility has to be
  // asked for.
  EXPECT_FALSE(find<QWidget>(QStringLiteral("nav.trash"))->isVisible()) << "no trash button while scanning";
  EXPECT_TRUE(find<QWidget>(QStringLiteral("nav.settings"))->isVisible());
  EXPECT_EQ(find<QLabel>(QStringLiteral("scan.header"))->text(), QStringLiteral("Analyzing photos in 2 folders"));
  EXPECT_EQ(statusText(), QStringLiteral("Scanning folders for photos..."));
  EXPECT_EQ(SessionBreadcrumb::instance().phase(), SessionPhase::scanning);

  // The settings page saves a change while the scan runs.
  AppSettings changed = await(AppSettings::load());
  changed.blurSensitivity = 0.8;
  await(changed.save());

  scan->progress("analyzing", 3, 3);
  scan->done(ScriptedScan::summary(3));
  // The summary page follows only when the stream ends cleanly after the summary; an error after
  // done() counts as a failed run.
  scan->end();
  ASSERT_TRUE(waitFor([&] { return navigator_->currentWidget()->objectName() == QStringLiteral("summary.screen"); }));
  EXPECT_FALSE(screen_->session()->isScanning());
  // Two states are told apart: isScanning() ends with the stream, while isUnderWay() holds until
  // the person returns from the summary.
  EXPECT_TRUE(screen_->session()->isUnderWay()) << "pending while the summary is open";
  EXPECT_EQ(SessionBreadcrumb::instance().phase(), SessionPhase::idle);

  const AppSettings saved = await(AppSettings::load());
  // The scanned folders go to the front one after the other. Scanning a turns x, a, y into a, x,
  // y, and b then gives b, a, x, y. The last roots keep the order of selection instead: a, b.
  EXPECT_EQ(saved.recentLibraries, (QStringList{"/b", "/a", "/x", "/y"}));
  EXPECT_EQ(saved.lastScanRoots, (QStringList{"/a", "/b"}));
  EXPECT_EQ(saved.blurSensitivity, 0.8) << "the run keeps what the settings page saved";
  EXPECT_TRUE(WelcomeAnimation::instance().firstScanDone());

  const auto lines = log();
  const testing::LogLine complete = testing::findEvent(lines, QStringLiteral("scan_complete"));
  // The order of the fields is part of what is checked here, not only their presence; the four
  // measurements lead the line.
  EXPECT_EQ(complete.fieldOrder.mid(0, 4), (QStringList{"elapsedMs", "peakRssMb", "rssMb", "photosPerSecond"}));
  EXPECT_EQ(complete.fields.value(QStringLiteral("totalPhotos")).toInt(), 3);
  const testing::LogLine start = testing::findEvent(lines, QStringLiteral("scan_start"));
  EXPECT_EQ(start.fieldOrder, (QStringList{"roots", "includeSubfolders", "compareAcrossFolders", "blurSensitivity",
                                           "duplicateSensitivity", "rawJpgPreference"}));
  EXPECT_EQ(start.fields.value(QStringLiteral("rawJpgPreference")).toString(), QStringLiteral("preferRaw"));

  // Back from the summary: the request ends; the screen shows the new recents.
  navigator_->pop();
  ASSERT_TRUE(waitFor([&] { return !screen_->session()->isUnderWay(); }));
  // Read from the screen's own copy, which shows that it took over the saved settings and did not
  // keep those from before the scan.
  EXPECT_EQ(screen_->settings().recentLibraries.first(), QStringLiteral("/b"));
}

TEST_F(ScanScreenTest, TheScanningViewShowsABarOnlyForCountedAnalysis) {
  Clock::TimePoint now = Clock::now();
  // Set before the scan starts, so that its start time comes from this clock as well. The function
  // reads now by reference: time stands still until the test moves it.
  Clock::setForTesting([&now] { return now; });
  open();
  pick(QStringLiteral("/a"));
  std::optional<ScriptedScan> scan = startScan();
  ASSERT_TRUE(scan);
  EXPECT_EQ(find<QLabel>(QStringLiteral("scan.header"))->text(), QStringLiteral("Analyzing photos in /a"));
  // One progress event and what the screen must make of it. The bar value is in thousandths, so 50
  // of 200 gives 250.
  struct Case {
    std::string phase;
    ScanPhase shown;
    qint64 at;
    qint64 total;
    const char* status;
    int bar;  // -1: spinner
  };
  // Counts alone do not bring the bar: scanning reports 7 of 9 and still gets the spinner, and
  // analyzing with a total of 0 gets it too, as there is no share to show. A phase name the screen
  // does not know becomes ScanPhase::other. The order of the cases also decides the logged phases
  // checked at the end.
  const Case cases[] = {
      {"analyzing", ScanPhase::analyzing, 50, 200, "Analyzing photos: 50 / 200", 250},
      {"analyzing", ScanPhase::analyzing, 0, 0, "Analyzing photos...", -1},
      {"grouping", ScanPhase::grouping, 0, 0, "Grouping duplicates and classifying...", -1},
      {"scanning", ScanPhase::scanning, 7, 9, "Scanning folders for photos...", -1},
      {"mystery", ScanPhase::other, 1, 2, "Working...", -1},
  };
  const ScanSession& session = *screen_->session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    // The wait is on the number of applied events, not on the counts: the second and third case
    // both carry 0 of 0, so the counts could not tell whether the new event had arrived.
    const qint64 applied = session.progressEventsApplied();
    scan->progress(c.phase, c.at, c.total);
    ASSERT_TRUE(waitFor([&] { return session.progressEventsApplied() == applied + 1; }));
    EXPECT_EQ(session.phase(), c.shown);
    EXPECT_EQ(session.at(), c.at);
    EXPECT_EQ(session.total(), c.total);
    // Waited for separately, because the label follows the session's state with a delay of up to a
    // frame.
    EXPECT_TRUE(waitFor([&] { return statusText() == QLatin1String(c.status); })) << statusText().toStdString();
    auto* bar = find<QProgressBar>(QStringLiteral("scan.progressBar"));
    auto* spinner = find<CircularProgress>(QStringLiteral("scan.spinner"));
    EXPECT_EQ(bar->isVisible(), c.bar >= 0);
    EXPECT_EQ(spinner->isVisible(), c.bar < 0);
    if (c.bar >= 0) {
      EXPECT_EQ(bar->value(), c.bar);
    }
  }
  // Counts within a phase follow within a frame.
  scan->progress("mystery", 2, 2);
  ASSERT_TRUE(waitFor([&] { return screen_->session()->at() == 2; }));
  EXPECT_EQ(find<QLabel>(QStringLiteral("scan.elapsed"))->text(), QStringLiteral("0:00 elapsed"));
  // Every second the elapsed line reads the clock again.
  EXPECT_TRUE(session.elapsedTimer()->isActive());
  EXPECT_EQ(session.elapsedTimer()->interval(), 1000);
  // Time is moved by hand and the refresh called directly, which spares the test a real second;
  // the checks above cover the timer itself. 65 seconds must read 1:05.
  now += 65s;
  screen_->session()->refreshElapsed();
  EXPECT_EQ(find<QLabel>(QStringLiteral("scan.elapsed"))->text(), QStringLiteral("1:05 elapsed"));

  // One "scan_phase" per change of phase, also for a return to an earlier one.
  QStringList phases;
  for (const testing::LogLine& line : log()) {
    if (line.event == QStringLiteral("scan_phase")) phases << line.fields.value(QStringLiteral("phase")).toString();
  }
  // Six progress events give four lines: the second analyzing and the second mystery stay within
  // their phase. The log holds the engine's own name, mystery, although the session files it under
  // ScanPhase::other.
  EXPECT_EQ(phases, (QStringList{"analyzing", "grouping", "scanning", "mystery"}));
  EXPECT_EQ(testing::findEvent(log(), QStringLiteral("scan_phase")).fieldOrder,
            (QStringList{"phase", "at", "total", "elapsedMs"}));
}

TEST_F(ScanScreenTest, FailedRunsShowTheErrorAndKeepTheSelection) {
  // A way for the stream to go wrong, played on the running scan, and the event the log must then
  // hold.
  struct Case {
    const char* name;
    std::function<void(ScriptedScan&)> answer;
    const char* logged;
  };
  const Case cases[] = {
      {"stream ends without a summary",
       [](ScriptedScan& s) {
         s.progress("analyzing", 1, 2);
         s.end();
       },
       "scan_ended_without_summary"},
      {"engine error",
       [](ScriptedScan& s) {
         s.progress("analyzing", 1, 2);
         s.fail("folder vanished");
       },
       "scan_failed"},
      {"done, then an error",
       [](ScriptedScan& s) {
         // The summary has already arrived when the stream fails. The error wins: no summary page
         // opens and the recent folders stay as they were.
         s.done(ScriptedScan::summary(2));
         s.fail("late failure");
       },
       "scan_failed"},
  };
  open();
  // Picked once for all runs: every failure must leave the folder selected, or the next
  // startScan() would find no button.
  pick(QStringLiteral("/a"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScriptedScan> scan = startScan();
    ASSERT_TRUE(scan);
    c.answer(*scan);
    // Unlike a completed run, which stays under way while its summary is open, a failed one ends
    // both states without any action by the person.
    ASSERT_TRUE(waitFor([&] { return !screen_->session()->isScanning() && !screen_->session()->isUnderWay(); }));
    EXPECT_EQ(screen_->session()->errorText(), QStringLiteral("Something went wrong. Please try again."));
    EXPECT_EQ(find<QLabel>(QStringLiteral("home.error"))->text(),
              QStringLiteral("Something went wrong. Please try again."));
    EXPECT_EQ(navigator_->currentWidget(), screen_) << "no summary";
    EXPECT_EQ(screen_->roots(), QStringList{"/a"});
    const testing::LogLine line = testing::findEvent(log(), QLatin1String(c.logged));
    EXPECT_EQ(line.level, QStringLiteral("warn"));
    EXPECT_EQ(line.fieldOrder, (QStringList{"elapsedMs", "at", "total", "lastPhase"}));
  }
  EXPECT_TRUE(await(AppSettings::load()).recentLibraries.isEmpty());
  // The next scan clears the error line.
  ASSERT_TRUE(startScan());
  EXPECT_FALSE(screen_->session()->errorText());
}

TEST_F(ScanScreenTest, CancellingReturnsToThePickerAtOnceAndLogsTheCountsReached) {
  open();
  pick(QStringLiteral("/a"));
  std::optional<ScriptedScan> scan = startScan();
  ASSERT_TRUE(scan);
  scan->progress("analyzing", 30, 100);
  // The counts must have reached the session before the cancel, as the log line is later compared
  // with them.
  ASSERT_TRUE(waitFor([&] { return screen_->session()->at() == 30; }));

  // Dismissing the question keeps the scan running.
  click(QStringLiteral("scan.cancel"));
  ASSERT_TRUE(waitFor([&] { return find<QPushButton>(QStringLiteral("scan.keepScanning")) != nullptr; }));
  click(QStringLiteral("scan.keepScanning"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen_->session()->isScanning());

  click(QStringLiteral("scan.cancel"));
  ASSERT_TRUE(waitFor([&] {
    auto* b = find<QPushButton>(QStringLiteral("scan.cancelConfirm"));
    // Visibility matters here: the dialog dismissed above may still exist, and find() would return
    // its hidden button when the new dialog is not up yet.
    return b && b->isVisible();
  }));
  // Taken before the cancel, to show afterwards that no later event was applied.
  const qint64 applied = screen_->session()->progressEventsApplied();
  click(QStringLiteral("scan.cancelConfirm"));
  // Checked without any wait: the view switches within the click, while the run itself may take
  // longer to wind down, which is waited for further below.
  EXPECT_FALSE(screen_->session()->isScanning()) << "the picker returns at once";
  // The counts go back to zero at once, yet the log line must carry 30 and 100, so they have to be
  // taken down before the reset.
  EXPECT_EQ(screen_->session()->at(), 0);
  EXPECT_EQ(screen_->session()->total(), 0);
  EXPECT_NE(find<QPushButton>(QStringLiteral("home.scanFolders")), nullptr);

  // The engine goes on posting; nothing reaches the screen: the stream was
  // dropped.
  EXPECT_FALSE(scan->progress("analyzing", 60, 100));
  EXPECT_FALSE(scan->done(ScriptedScan::summary(100)));
  EXPECT_FALSE(scan->end());
  ASSERT_TRUE(waitFor([&] { return !screen_->session()->isUnderWay(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(screen_->session()->progressEventsApplied(), applied);
  EXPECT_EQ(screen_->session()->at(), 0);
  EXPECT_FALSE(screen_->session()->errorText());
  EXPECT_EQ(navigator_->currentWidget(), screen_);

  const testing::LogLine cancelled = testing::findEvent(log(), QStringLiteral("scan_cancelled"));
  EXPECT_EQ(cancelled.fieldOrder, (QStringList{"elapsedMs", "at", "total"})) << cancelled.raw.toStdString();
  EXPECT_EQ(cancelled.fields.value(QStringLiteral("at")).toInt(), 30) << cancelled.raw.toStdString();
  EXPECT_EQ(cancelled.fields.value(QStringLiteral("total")).toInt(), 100);
  EXPECT_TRUE(await(AppSettings::load()).recentLibraries.isEmpty()) << "recent folders unchanged";
}

TEST_F(ScanScreenTest, ASecondPressWhileAScanRunsIsIgnored) {
  open();
  pick(QStringLiteral("/a"));
  ASSERT_TRUE(startScan());
  // Called directly, so the check does not depend on whether a button can be pressed. The first
  // scan is left running, so this await can only return because the second request ends without
  // joining it.
  await(screen_->requestScan());
  EXPECT_EQ(ScriptedScan::scansStarted(engine), 1);
}

TEST_F(ScanScreenTest, SettingsOpensTheSettingsPageAndItsClosingReloadsTheSettings) {
  open();
  click(QStringLiteral("nav.settings"));
  ASSERT_EQ(navigator_->currentWidget()->objectName(), QStringLiteral("settings.screen"));
  AppSettings changed;
  // Saved while the settings page is open, in place of a change made on the page; the screen
  // beneath has to load it when the page closes.
  changed.recentLibraries = {QStringLiteral("/from/settings")};
  await(changed.save());
  navigator_->pop();
  ASSERT_TRUE(waitFor([&] { return screen_->settings().recentLibraries == QStringList{"/from/settings"}; }));
}

TEST_F(ScanScreenTest, TheReportOfferFollowsAnUncleanShutdownOnceAfterTheFirstFrame) {
  for (const bool unclean : {false, true}) {
    SCOPED_TRACE(unclean);
    // The breadcrumb is one shared instance, so each round starts from a fresh one. The file must
    // be written after this and before start(), which judges how the previous session ended.
    SessionBreadcrumb::resetForTesting();
    // Broken JSON in place of the session file counts as an unclean shutdown.
    if (unclean) testing::writeFileBytes(env.filePath(QStringLiteral("logs/session.json")), "{");
    await(SessionBreadcrumb::instance().start());
    int offers = 0;
    // The offer counts its calls in a variable of this round, so the window is deleted at the end
    // of the round, before that variable goes out of scope.
    open({}, [&offers](QWidget*) -> QCoro::Task<> {
      ++offers;
      co_return;
    });
    // The offer is posted after the first frame; showing again asks nothing.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(offers, unclean ? 1 : 0);
    // A second show brings a second first-looking frame; the count must stay at one after an
    // unclean shutdown and at zero otherwise.
    window_->hide();
    window_->show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(offers, unclean ? 1 : 0);
    delete window_;
    window_ = nullptr;
  }
}

TEST_F(ScanScreenTest, TheUpdatePromptShowsByItselfOnceAndAgainFromTheBadge) {
  testing::LocalHttpServer server;
  // Each check gets the same reply, with a version above the 1.0.0 the checker is given, so an
  // update is available every time and only the screen decides whether to prompt.
  server.setHandler([](const testing::HttpRequest&) {
    return testing::HttpResponse{
        200, R"({"schemaVersion":1,"id":"zandel","productName":"Zandel","windows-x64":{"latest":"9.0.0"}})"};
  });
  UpdateChecker checker(QStringLiteral("other"),
                        {server.baseUrl().toString(), QStringLiteral("1.0.0"), QStringLiteral("1"), 5000ms});
  open({}, {}, &checker);
  // Events run first so that a prompt on its way is counted. Only visible dialogs count, since
  // closed ones can linger as children of the screen.
  const auto shownPrompts = [this] {
    QCoreApplication::processEvents();
    int n = 0;
    for (auto* d : screen_->findChildren<UpdatePromptDialog*>()) n += d->isVisible();
    return n;
  };
  const auto closePrompts = [this] {
    for (auto* d : screen_->findChildren<UpdatePromptDialog*>()) d->reject();
    QCoreApplication::processEvents();
  };

  // A page on top: the notification shows nothing.
  navigator_->push(new QWidget());
  await(checker.check());
  // The covered screen must not use up its one automatic prompt either: the next check, with the
  // page gone, still shows it.
  EXPECT_EQ(shownPrompts(), 0);
  navigator_->pop();

  await(checker.check());
  ASSERT_EQ(shownPrompts(), 1);
  EXPECT_EQ(screen_->findChild<QLabel*>(QStringLiteral("updatePrompt.message"))->text(),
            QStringLiteral("Zandel 9.0.0 is available."));
  closePrompts();
  await(checker.check());
  EXPECT_EQ(shownPrompts(), 0) << "the automatic prompt shows once";

  auto* badge = find<QAbstractButton>(QStringLiteral("home.updateBadge"));
  ASSERT_TRUE(badge->isVisible());
  // Pressed twice because the limit of one prompt applies to the automatic one only; each press
  // opens exactly one dialog.
  for (int i = 0; i < 2; ++i) {
    badge->click();
    EXPECT_EQ(shownPrompts(), 1);
    closePrompts();
  }
}

// A screen reader hears labels and tooltips, never identifiers: the picker
// with two folders and the recent list open.
TEST_F(ScanScreenTest, ScreenReadersHearLabelsNotIdentifiers) {
  AppSettings stored;
  stored.recentLibraries = {QStringLiteral("/r/one"), QStringLiteral("/r/two")};
  open(stored);
  pick(QStringLiteral("/photos/a"));
  pick(QStringLiteral("/photos/b"));
  // Opens the list so that the boxes of the recent folders are on the page and get checked too.
  QTest::mouseClick(find<QToolButton>(QStringLiteral("home.recent")), Qt::LeftButton);
  EXPECT_EQ(testing::accessibleNameProblems(window_), "");
}

// The wheel over the picker's controls scrolls the page and chooses nothing:
// no folder goes, none is ticked or marked lower priority.
TEST_F(ScanScreenTest, TheWheelOverThePickersControlsScrollsThePageAndChangesNothing) {
  AppSettings stored;
  // Six recent folders, six picked ones and a window of only 600 pixels make the page taller than
  // its view.
  for (int i = 0; i < 6; ++i) stored.recentLibraries << QStringLiteral("/recent/%1").arg(i);
  open(stored);
  window_->resize(1000, 600);
  navigator_->resize(1000, 600);
  for (int i = 0; i < 6; ++i) pick(QStringLiteral("/photos/%1").arg(i));
  click(QStringLiteral("home.recent"));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // the page lays out its new rows
  auto* scroll = find<QScrollArea>(QStringLiteral("scan.scroll"));
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the page must scroll";
  const QStringList roots = screen_->roots();
  QList<QWidget*> controls;
  for (QWidget* w : find<QWidget>(QStringLiteral("home.pickerBody"))->findChildren<QWidget*>()) {
    // Keeps the controls that Tab can reach. Widgets that take focus by click only lack this bit
    // and are left out.
    if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) controls << w;
  }
  // A floor on the number of controls, so that the loop below cannot pass by having found next to
  // nothing.
  ASSERT_GT(controls.size(), 20);
  for (QWidget* w : controls) {
    SCOPED_TRACE(testing::describe(w).toStdString());
    // Comes before the position is read, because it may move the scroll bar itself.
    scroll->ensureWidgetVisible(w);
    const int scrolled = bar->value();
    // 120 is one notch of the wheel, negative for down. At the bottom the wheel is rolled up
    // instead, so the bar has room to move for every control, the last ones included.
    testing::rollWheel(w, scrolled < bar->maximum() ? -120 : 120);
    EXPECT_NE(bar->value(), scrolled) << "the page scrolls";
  }
  EXPECT_EQ(screen_->roots(), roots);
  EXPECT_TRUE(screen_->lowerPriorityRoots().isEmpty());
}

// "Scan 2 Libraries" with Enter scans, as a click does.
TEST_F(ScanScreenTest, EnterOnTheScanButtonStartsTheScan) {
  open();
  pick(QStringLiteral("/photos/a"));
  pick(QStringLiteral("/photos/b"));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  auto* scan = find<QPushButton>(QStringLiteral("home.scanFolders"));
  ASSERT_EQ(scan->text(), QStringLiteral("Scan 2 Libraries"));
  scan->setFocus();
  const int before = ScriptedScan::scansStarted(engine);
  // By default a push button outside a dialog is pressed with Space, not with Enter, so this key
  // needs handling of its own.
  QTest::keyClick(scan, Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return ScriptedScan::scansStarted(engine) > before; }));
}

// Working the picker by keyboard keeps the keyboard where it is: the
// controls stay and show the change; a row that goes hands the focus to the
// next one.
TEST_F(ScanScreenTest, ThePickerChangesInPlaceAndTheFocusStays) {
  AppSettings stored;
  stored.recentLibraries = {QStringLiteral("/r/one"), QStringLiteral("/r/two")};
  open(stored);
  pick(QStringLiteral("/photos/a"));
  pick(QStringLiteral("/photos/b"));
  window_->activateWindow();
  // A widget only reports hasFocus() in the active window, so the focus checks below need this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));

  // QPointer turns null when its widget is deleted, which is how the test tells a control that was
  // kept from one that was replaced by a lookalike. The same holds for the other QPointers below.
  QPointer<Chip> chip = qobject_cast<Chip*>(all(QStringLiteral("home.lowerPriority")).first());
  chip->setFocus();
  QTest::keyClick(chip, Qt::Key_Space);
  QCoreApplication::processEvents();
  ASSERT_NE(chip, nullptr) << "made anew";
  EXPECT_TRUE(chip->hasFocus());
  EXPECT_TRUE(chip->isSelected());
  EXPECT_TRUE(screen_->lowerPriorityRoots().contains(QStringLiteral("/photos/a")));

  QPointer<QAbstractButton> recent = find<QToolButton>(QStringLiteral("home.recent"));
  recent->setFocus();
  QTest::keyClick(recent, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_NE(recent, nullptr);
  EXPECT_TRUE(recent->hasFocus());
  QPointer<QCheckBox> box = screen_->findChildren<QCheckBox*>(QStringLiteral("home.recentFolder")).first();
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  QCoreApplication::processEvents();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->hasFocus());
  EXPECT_TRUE(box->isChecked());
  // The two picked folders and the recent one just ticked.
  EXPECT_EQ(screen_->roots().size(), 3);

  // The first row's remove button: the row goes, the next row's takes over.
  auto removes = all(QStringLiteral("home.removeFolder"));
  QPointer<QWidget> first = removes.first();
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Space);
  QCoreApplication::processEvents();
  // The row of a is gone and the ticked recent folder stays at the end, so the next row is that of
  // b.
  EXPECT_EQ(screen_->roots(), (QStringList{"/photos/b", "/r/one"}));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // Either control of the next row may take the focus; which of the two is left open.
  EXPECT_TRUE(focus->objectName() == QStringLiteral("home.lowerPriority") ||
              focus->objectName() == QStringLiteral("home.removeFolder"))
      << focus->objectName().toStdString();
  // Two parents up from the control is the folder row, which carries its path as a property.
  EXPECT_EQ(focus->parentWidget()->parentWidget()->property("path").toString(), QStringLiteral("/photos/b"));
}

// The add button changes with the selection (filled for the first folder,
// a text button for another): the one that shows takes the keyboard from
// the one that goes, when a folder is picked from it and when the last
// folder's remove button takes its row away.
TEST_F(ScanScreenTest, TheAddButtonThatShowsKeepsTheFocus) {
  open();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  struct Case {
    const char* what;
    const char* pressed;
    Qt::Key key;
    int foldersAfter;
  };
  // The order matters: the second case removes the folder that the first one picked.
  for (const Case& c : {Case{"a folder picked", "home.addFolder", Qt::Key_Return, 1},
                        Case{"the last folder removed", "home.removeFolder", Qt::Key_Space, 0}}) {
    SCOPED_TRACE(c.what);
    // Used by the first case only; removing a folder asks for no answer, so the second one stays
    // in the list.
    answers_ << QStringLiteral("/photos/a");
    auto* pressed = find<QWidget>(QLatin1String(c.pressed));
    ASSERT_NE(pressed, nullptr);
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, c.key);
    waitFor([&] { return screen_->roots().size() == c.foldersAfter; });
    QCoreApplication::processEvents();
    ASSERT_EQ(screen_->roots().size(), c.foldersAfter);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), QStringLiteral("home.addFolder"));
    // Both forms of the add button go by the same name, so only visibility tells that the focus is
    // not on the one that went.
    EXPECT_TRUE(focus->isVisible());
  }
}

// Each row's controls say which folder they act on.
TEST_F(ScanScreenTest, AFolderRowsControlsNameTheirFolder) {
  open();
  pick(QStringLiteral("/photos/a"));
  pick(QStringLiteral("/photos/b"));
  const QList<QWidget*> rows = all(QStringLiteral("home.folderRow"));
  ASSERT_EQ(rows.size(), 2);
  for (QWidget* row : rows) {
    const QString path = row->property("path").toString();
    EXPECT_EQ(testing::spokenName(row->findChild<QWidget*>(QStringLiteral("home.folderPath"))), path);
    // The path is part of the spoken name because the rows repeat the same controls; without it
    // two remove buttons would sound alike.
    EXPECT_EQ(testing::spokenName(row->findChild<QWidget*>(QStringLiteral("home.removeFolder"))),
              QStringLiteral("Remove: ") + path);
    EXPECT_EQ(testing::spokenName(row->findChild<QWidget*>(QStringLiteral("home.lowerPriority"))),
              QStringLiteral("Lower priority: ") + path);
  }
}

// The page by Tab: the app bar left to right, then the picker top to bottom,
// every stop named, with a role.
TEST_F(ScanScreenTest, TabWalksThePageInReadingOrderAndEveryStopIsNamed) {
  AppSettings stored;
  stored.recentLibraries = {QStringLiteral("/r/one"), QStringLiteral("/r/two")};
  open(stored);
  pick(QStringLiteral("/photos/a"));
  pick(QStringLiteral("/photos/b"));
  // The recent list is opened so that its boxes are among the stops.
  click(QStringLiteral("home.recent"));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  EXPECT_EQ(testing::tabWalkProblems(window_, 12), "");
  const QList<QWidget*> stops = testing::tabWalk(window_);
  QStringList names;
  for (QWidget* stop : stops.mid(0, 3)) names << stop->objectName();
  EXPECT_EQ(names, (QStringList{"scan.welcomeReplay", "nav.trash", "nav.settings"}));
  // The last stop lies at the foot of the picker; together with the first three it pins both ends
  // of the walk.
  EXPECT_EQ(stops.last()->objectName(), QStringLiteral("home.tipsToggle"));
}

}  // namespace
}  // namespace zandel
