// The scan screen in the real window with the real engine library, over
// folders of the photo fixtures: a scan that reaches the summary, and one that
// is cancelled half-way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/app_test_env.h"
#include "app/support/log_lines.h"
#include "app/support/photo_fixtures.h"
#include "app/support/real_engine.h"
#include "l10n/app_localizations_ext.h"
#include "screens/scan/scan_screen.h"
#include "screens/summary/scan_summary_screen.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "shell/app_navigator.h"
#include "support/await.h"
#include "widgets/file_dialogs.h"
#include "zandel_app.h"

namespace zandel {
namespace {

using testing::await;
using testing::photoFixture;

// Answers folder requests from a list, one per call and in order, then with an empty optional once
// the list is used up. The emptiness check matters because takeFirst requires a non-empty list.
class ListPicker : public FileDialogs {
 public:
  explicit ListPicker(QStringList folders) : folders_(std::move(folders)) {}
  QCoro::Task<std::optional<QString>> pickFolder(QWidget*, QString) override {
    std::optional<QString> next;
    if (!folders_.isEmpty()) next = folders_.takeFirst();
    co_return next;
  }

 private:
  QStringList folders_;
};

class ScanScreenRealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns from SetUp and leaves out the test body, but TearDown still runs. It
    // copes because resetting an empty pointer or optional does nothing.
    if (!QFileInfo(photoFixture(QStringLiteral("jpeg"))).isDir()) GTEST_SKIP() << "photo fixtures not found";
    // The engine comes before the window, and TearDown takes them down the other way round, so the
    // window never outlives it.
    engine.emplace();
    appThemeMode().setValue(ThemeMode::light);
    appLocale().setValue(LocaleTag::parse(u"en"));
    window = std::make_unique<ZandelApp>();
    window->resize(1344, 728);
    window->show();
    screen = qobject_cast<ScanScreen*>(window->navigator()->widget(0));
    ASSERT_NE(screen, nullptr);
    // pickAndScan counts the roots up from zero, so the screen's own prefill has to be over before
    // the first click.
    ASSERT_TRUE(QTest::qWaitFor([this] { return screen->isPrefillFinished(); }, 10000));
  }
  void TearDown() override {
    window.reset();
    // FileDialogs was given a raw pointer to the picker, which this fixture owns, so it is
    // withdrawn before the picker is destroyed.
    FileDialogs::setForTesting(nullptr);
    engine.reset();
    // The locale is shared by the whole process, so it is cleared for the tests that follow.
    appLocale().setValue(std::nullopt);
  }

  void pickAndScan(const QStringList& folders) {
    picker = std::make_unique<ListPicker>(folders);
    FileDialogs::setForTesting(picker.get());
    for (int i = 0; i < folders.size(); ++i) {
      auto* add = visible<QPushButton>(QStringLiteral("home.addFolder"));
      ASSERT_NE(add, nullptr);
      QTest::mouseClick(add, Qt::LeftButton);
      // Waiting for each folder to arrive before the next click keeps the roots in the order of
      // the list.
      ASSERT_TRUE(QTest::qWaitFor([&] { return screen->roots().size() == i + 1; }, 5000));
    }
    auto* scan = visible<QPushButton>(QStringLiteral("home.scanFolders"));
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->text(), QStringLiteral("Scan %1 Libraries").arg(folders.size()));
    QTest::mouseClick(scan, Qt::LeftButton);
    // Requested stays set until the summary closes, however fast the scan is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->session()->isUnderWay(); }, 5000));
  }
  // The shown control of that name; new rows show from the event loop, so
  // this waits a little for one.
  template <class T>
  T* visible(const QString& name) const {
    T* found = nullptr;
    // The result of the wait is dropped because found says the same: it is still null if no such
    // control showed within two seconds.
    static_cast<void>(QTest::qWaitFor([&] { return (found = shown<T>(name)) != nullptr; }, 2000));
    return found;
  }
  // The shown control of that name now, or nullptr.
  template <class T>
  T* shown(const QString& name) const {
    // Several widgets can carry the same object name, so hidden ones are passed over.
    for (T* w : window->findChildren<T*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }

  testing::AppTestEnv env;
  std::optional<testing::RealEngine> engine;
  std::unique_ptr<FileDialogs> picker;
  std::unique_ptr<ZandelApp> window;
  // Owned by the window, and so only valid until the window is reset.
  ScanScreen* screen = nullptr;
};

TEST_F(ScanScreenRealEngineTest, TwoFoldersScanWithLiveProgressIntoTheSummary) {
  const QStringList folders{photoFixture(QStringLiteral("jpeg/kphotoalbum")),
                            photoFixture(QStringLiteral("png/gdk-pixbuf-tests"))};
  pickAndScan(folders);
  QStringList statuses;
  // The condition also samples the status label on every poll and records a text only when it
  // differs from the last one. It uses shown rather than visible, which would add a wait of up to
  // two seconds to each poll. The texts seen so far become the message if the summary is not
  // reached.
  const bool reached = QTest::qWaitFor(
      [&] {
        if (auto* status = shown<QLabel>(QStringLiteral("scan.status"))) {
          if (statuses.isEmpty() || statuses.last() != status->text()) statuses << status->text();
        }
        return window->navigator()->currentWidget()->objectName() == QStringLiteral("summary.screen");
      },
      120000);
  ASSERT_TRUE(reached) << statuses.join(QLatin1String(" | ")).toStdString();
  EXPECT_FALSE(statuses.isEmpty());
  auto* summary = qobject_cast<ScanSummaryScreen*>(window->navigator()->currentWidget());
  ASSERT_NE(summary, nullptr);
  EXPECT_GT(summary->summary().totalPhotos, 30);
  const AppSettings saved = await(AppSettings::load());
  // A finished scan saves its roots in the order they were picked, while the recent libraries lead
  // with the folder picked last.
  EXPECT_EQ(saved.lastScanRoots, folders);
  EXPECT_EQ(saved.recentLibraries.first(), folders.last());
  EXPECT_FALSE(testing::findEvent(testing::readLogLines(env.root()), QStringLiteral("scan_complete")).event.isEmpty());
}

TEST_F(ScanScreenRealEngineTest, CancellingHalfWayReturnsToThePicker) {
  pickAndScan({photoFixture(QStringLiteral("jpeg")), photoFixture(QStringLiteral("tiff")),
               photoFixture(QStringLiteral("png")), photoFixture(QStringLiteral("heic"))});
  // A position above zero in the analyzing phase means that the scan has made progress but is not
  // done. The position expected in the log further down depends on this.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->session()->phase() == ScanPhase::analyzing && screen->session()->at() > 0; }, 120000));
  QTest::mouseClick(visible<QPushButton>(QStringLiteral("scan.cancel")), Qt::LeftButton);
  // The first click only brings up a confirmation; the scan goes on until that is accepted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible<QPushButton>(QStringLiteral("scan.cancelConfirm")); }, 5000));
  visible<QPushButton>(QStringLiteral("scan.cancelConfirm"))->click();
  // There is no wait after the click, so the session must have stopped scanning by the time
  // click() returns.
  EXPECT_FALSE(screen->session()->isScanning());
  EXPECT_NE(visible<QPushButton>(QStringLiteral("home.scanFolders")), nullptr);
  // Taken after the cancellation, so any progress event still applied during the pause below would
  // raise the count and fail the comparison.
  const qint64 applied = screen->session()->progressEventsApplied();
  // The engine goes on working until its next post is refused, which the app
  // cannot see: only a stretch of event loop shows that nothing arrives.
  QTest::qWait(500);
  EXPECT_EQ(screen->session()->progressEventsApplied(), applied);
  // Cancelling is not reported as an error.
  EXPECT_FALSE(screen->session()->errorText());
  const testing::LogLine cancelled =
      testing::findEvent(testing::readLogLines(env.root()), QStringLiteral("scan_cancelled"));
  EXPECT_GT(cancelled.fields.value(QStringLiteral("at")).toInt(), 0);
  // Unlike a finished scan, a cancelled one leaves the saved roots empty.
  EXPECT_TRUE(await(AppSettings::load()).lastScanRoots.isEmpty());
}

}  // namespace
}  // namespace zandel
