// The progress dialog over a scan another screen started: its three outcomes,
// cancelling by button or by Escape, and what it shows meanwhile.
#include "screens/scan/scan_progress_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/accessible_names.h"
#include "app/services/scan/scripted_scan.h"
#include "app/src/engine/scripted_bridge_test.h"
#include "l10n/app_localizations_ext.h"
#include "services/core/clock.h"
#include "services/scan/scan_session.h"
#include "src/engine/engine_calls.h"
#include "src/engine/engine_error.h"
#include "support/await.h"
#include "widgets/circular_progress.h"

namespace zandel {
namespace {

using testing::await;
using testing::ScriptedScan;

// Plays both ends of a scan: open() starts one and shows the dialog, the test then posts events
// through scan, and awaiting the returned task yields the outcome. The scan member is empty until
// open() has run, and each further call points it at the newest scan.
class ScanProgressDialogTest : public testing::ScriptedBridgeTest {
 protected:
  void SetUp() override {
    ScriptedBridgeTest::SetUp();
    AppLocalizationsX::install(AppLocalizations::resolve(QStringLiteral("en"), {}));
    parent.show();
  }
  void TearDown() override {
    // The clock override may refer to a local variable of the test body, which is gone by now, so
    // it must not stay installed.
    Clock::setForTesting({});
    ScriptedBridgeTest::TearDown();
  }

  // Starts a scan and shows the dialog over it.
  QCoro::Task<ScanProgressOutcome> open() {
    // The scan has to exist before its handle can be fetched, and the stream is moved into the
    // dialog, which from then on is its only reader.
    ScanEventStream stream = scanLibrary({{"/photos", false}}, ScanOptionsDto{});
    scan = ScriptedScan::last(engine);
    return showScanProgressDialog(&parent, QStringLiteral("Rescanning"), std::move(stream));
  }
  // The open one; a closed dialog lingers until its deletion.
  ScanProgressDialog* dialog() const {
    for (auto* d : parent.findChildren<ScanProgressDialog*>()) {
      if (!d->outcome()) return d;
    }
    return nullptr;
  }

  // Parent of the dialogs, which is how dialog() finds them.
  QWidget parent;
  std::optional<ScriptedScan> scan;
};

TEST_F(ScanProgressDialogTest, AStreamThatEndsWithoutDoneGivesAnEmptyOutcome) {
  auto shown = open();
  // Progress alone decides nothing. The end of the stream closes the dialog, with all three parts
  // of the outcome unset.
  scan->progress("analyzing", 1, 2);
  scan->end();
  const ScanProgressOutcome outcome = await(std::move(shown));
  EXPECT_FALSE(outcome.summary);
  EXPECT_FALSE(outcome.error);
  EXPECT_FALSE(outcome.cancelled);
}

TEST_F(ScanProgressDialogTest, DoneThenEndGivesTheSummaryAndDoneThenAnErrorGivesTheError) {
  {
    auto shown = open();
    scan->done(ScriptedScan::summary(9));
    scan->end();
    const ScanProgressOutcome outcome = await(std::move(shown));
    ASSERT_TRUE(outcome.summary);
    EXPECT_EQ(outcome.summary->totalPhotos, 9);
    EXPECT_FALSE(outcome.cancelled);
  }
  {
    auto shown = open();
    scan->done(ScriptedScan::summary(9));
    // A done event is not final: the outcome is settled when the stream ends, and an error
    // arriving after done replaces the summary.
    scan->fail("disk gone");
    const ScanProgressOutcome outcome = await(std::move(shown));
    EXPECT_FALSE(outcome.summary);
    ASSERT_TRUE(outcome.error);
    EXPECT_THROW(std::rethrow_exception(outcome.error), EngineError);
  }
}

TEST_F(ScanProgressDialogTest, CancelAndEscapeCancelAndNothingListensAfterwards) {
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape);
    auto shown = open();
    ASSERT_NE(dialog(), nullptr);
    if (byEscape) {
      dialog()->reject();  // what Escape and the window's close button do
    } else {
      dialog()->findChild<QPushButton*>(QStringLiteral("scan.progressCancel"))->click();
    }
    const ScanProgressOutcome outcome = await(std::move(shown));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.summary);
    EXPECT_FALSE(outcome.error);
    // Posting reports whether the event was accepted, so false means that the dialog let go of its
    // stream on closing.
    EXPECT_FALSE(scan->progress("analyzing", 1, 2)) << "the stream was dropped";
  }
}

TEST_F(ScanProgressDialogTest, ShowsABarOnlyForCountedAnalysisAndTheElapsedTime) {
  auto start = Clock::now();
  // The lambda reads start by reference, so adding to start later moves the dialog's time. It is
  // installed before open() so that the scan's starting time comes from the same clock and the
  // first reading is 0:00.
  Clock::setForTesting([&start] { return start; });
  auto shown = open();
  ScanProgressDialog* d = dialog();
  auto* status = d->findChild<QLabel*>(QStringLiteral("scan.progressStatus"));
  auto* elapsed = d->findChild<QLabel*>(QStringLiteral("scan.progressElapsed"));
  auto* bar = d->findChild<QProgressBar*>(QStringLiteral("scan.progressBar"));
  EXPECT_EQ(status->text(), QStringLiteral("Scanning folders for photos..."));
  EXPECT_EQ(elapsed->text(), QStringLiteral("0:00 elapsed"));
  EXPECT_EQ(d->session()->elapsedTimer()->interval(), 1000);
  EXPECT_EQ(testing::accessibleNameProblems(d), "");

  // The second case has counts but still expects no bar, so counts alone are not enough: the phase
  // must be analyzing too.
  const struct {
    std::string phase;
    qint64 at, total;
    const char* text;
    bool bar;
  } cases[] = {
      {"analyzing", 50, 200, "Analyzing photos: 50 / 200", true},
      {"preparing", 5, 10, "Working...", false},
      {"grouping", 0, 0, "Grouping duplicates and classifying...", false},
  };
  for (const auto& c : cases) {
    scan->progress(c.phase, c.at, c.total);
    // Each case expects a different text, so the wait cannot be satisfied by what the previous
    // case left on the label.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QLatin1String(c.text); }, 5000)) << c.phase;
    EXPECT_EQ(bar->isVisible(), c.bar) << c.phase;
  }
  // 65 seconds are one minute and five seconds, shown as 1:05. Refreshing directly avoids waiting
  // for the one-second timer.
  start += std::chrono::seconds(65);
  d->session()->refreshElapsed();
  EXPECT_EQ(elapsed->text(), QStringLiteral("1:05 elapsed"));
  // This scan never ends by itself, so the dialog is closed by hand to let the task finish while
  // start is still alive.
  d->reject();
  await(std::move(shown));
}

}  // namespace
}  // namespace zandel
