/*
 * Runs the application's start-up against a temporary support folder and judges it mostly by the
 * diagnostics log it leaves there, plus the session marker file, the window, the title-bar calls
 * and the shown messages. The base fixture wipes process-wide state around each test and swaps the
 * outward steps for counters. Derived fixtures differ in the engine behind the bridge: a missing
 * library, a scripted one, or the real one. A test saves settings or damages files first, then
 * restarts the services so that the start reads from disk, and only then runs AppStartup.
 */
#include "app_startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/app_test_env.h"
#include "app/src/engine/scripted_engine.h"
#include "app/support/log_lines.h"
#include "app/support/real_engine.h"
#include "l10n/app_localizations_ext.h"
#include "lifecycle_listener.h"
#include "services/app_info/license_registry.h"
#include "services/app_info/package_info.h"
#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "services/platform/method_channel.h"
#include "services/platform/native_window_theme.h"
#include "services/settings/coach_marks.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "services/settings/welcome_animation.h"
#include "shell/message_area.h"
#include "src/engine/engine_bridge.h"
#include "support/await.h"
#include "support/files.h"
#include "zandel_app.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::await;
using testing::eventNames;
using testing::findEvent;
using testing::readLogLines;
using testing::ScriptedEngine;

// Puts process-wide singletons and notifiers back to a blank start. It runs before and after each
// test, because these objects outlive the fixture and would carry one test's log, marker or
// settings into the next.
void forgetProcessState() {
  DiagnosticsLog::resetForTesting();
  SessionBreadcrumb::resetForTesting();
  CoachMarkController::resetForTesting();
  WelcomeAnimation::resetForTesting();
  LicenseRegistry::resetForTesting();
  AppTestEnv::restartServices();
  // The theme and locale notifiers hold plain values and have no reset of their own, so the
  // defaults are written back. Otherwise a test that stored dark mode would leave the next one
  // starting dark.
  appThemeMode().setValue(ThemeMode::system);
  appLocale().setValue(std::nullopt);
}

// Base of the start-up fixtures. It supplies the temporary folder, the recorder for title-bar
// calls and the altered start-up steps. A derived SetUp calls this one first and then installs its
// own bridge.
class AppStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forgetProcessState();
    // Tests here close and hide the only window. With Qt's default, closing the last window would
    // ask the application shared by all tests to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // The handler captures this fixture, so TearDown has to remove it before the object dies.
    ChannelHub::instance().setHandler(
        QString::fromLatin1(kWindowThemeChannel),
        [this](QString method, ChannelValue args) -> QCoro::Task<ChannelValue> {
          // Writes a call as text: a boolean argument gives "setTitleBarDark(true)", and anything
          // else leaves the brackets empty, as in "followSystemTitleBar()".
          titleBarCalls_ << method + u'(' + (args.isBool() ? (args.toBool() ? "true" : "false") : QString()) + u')';
          co_return {};
        });
  }

  void TearDown() override {
    // Title-bar messages still on their way reach this test's handler, not the next test's.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The bridge is a member of the derived fixture and is destroyed after TearDown, so the global
    // instance must stop pointing at it now.
    EngineBridge::setInstanceForTesting(nullptr);
    ChannelHub::instance().removeHandler(QString::fromLatin1(kWindowThemeChannel));
    // A null handler brings back Qt's default one. Together with the next line it undoes
    // process-wide hooks a start-up may have installed.
    qInstallMessageHandler(nullptr);
    setUncaughtAsyncErrorHandler({});
    forgetProcessState();
  }

  // The production steps, with the trash maintenance and hiding counted here.
  StartupSteps steps() {
    StartupSteps steps = StartupSteps::production();
    steps.runTrashMaintenance = [this](AppSettings) -> QCoro::Task<> {
      ++purges_;
      co_return;
    };
    steps.appBackgrounded = [this] { ++backgrounded_; };
    // The machine's own profile arrives at any moment; tests give theirs.
    steps.deviceProfile = nullptr;
    return steps;
  }

  // Reads the files again on each call. A list taken earlier does not grow, so a test that waits
  // for something must call this again to see its line.
  QList<testing::LogLine> log() const { return readLogLines(env_.root()); }
  // The session marker. Tests take its presence as a run still open and its absence as one that
  // ended or paused properly.
  QString markerPath() const { return env_.filePath(QStringLiteral("logs/session.json")); }

  // Built before SetUp and destroyed after TearDown, so the folder still exists while
  // forgetProcessState() resets the services that use it.
  AppTestEnv env_;
  QStringList titleBarCalls_;
  int purges_ = 0;
  int backgrounded_ = 0;
};

// The bridge is pointed at a library name that cannot be found, as both search folders are the
// same empty one. The folder is declared before the bridge and so outlives it.
class StartupWithMissingEngine : public AppStartupTest {
 protected:
  QTemporaryDir emptyFolder_;
  EngineBridge bridge_{[this] {
    return EngineLibraryLocation(QStringLiteral("libzandel_absent_engine.so"), emptyFolder_.path(), emptyFolder_.path(),
                                 false);
  }};
};

// A start that cannot load the engine must end the event loop by itself with code 1, tell the
// person once, and leave both log and marker behind.
TEST_F(StartupWithMissingEngine, LogsTheFailedStepShowsOneMessageAndExitsNonZero) {
  EngineBridge::setInstanceForTesting(&bridge_);
  AppStartup startup(steps());
  QStringList shown;
  // A guard only: the start-up ends the loop itself long before.
  QTimer guard;
  guard.setSingleShot(true);
  // The code 99 cannot be mistaken for the expected 1, so a start-up that hangs fails the check
  // below after 30 seconds instead of blocking the test run.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(30'000);

  const int code = runApplication(startup, [&](const QString& message) { shown << message; });

  EXPECT_EQ(code, 1);
  // Comparing whole lists checks the count as well: a second message would fail here. The text
  // names the logs folder of this test's own support root.
  EXPECT_EQ(shown, QStringList{AppLocalizationsX::l10n().startupFailedMessage(QStringLiteral("Zandel"),
                                                                              env_.filePath(QStringLiteral("logs")))});
  const auto lines = log();
  const QStringList events = eventNames(lines);
  // The names stand in the same order as the lines, so one index serves both lists. A missing
  // event gives -1, and the assertion stops the test before that is used as an index.
  const qsizetype bridge = events.indexOf(QStringLiteral("bridge_init"));
  ASSERT_GE(bridge, 0) << events.join(u',').toStdString();
  EXPECT_EQ(lines[bridge].level, QStringLiteral("error"));
  EXPECT_EQ(lines[bridge].fields.value(QStringLiteral("ok")), false);
  EXPECT_TRUE(lines[bridge].fields.contains(QStringLiteral("elapsedMs")));
  // One failure leaves two neighbouring lines: the timed step logs it and raises it again, then
  // the uncaught handler logs what nobody caught.
  EXPECT_EQ(events.indexOf(QStringLiteral("uncaught_async_error")), bridge + 1);
  // From here on the checks show that nothing after the failed step ran: no completion line, no
  // purge, no window, no licence entries.
  EXPECT_FALSE(events.contains(QStringLiteral("startup_complete")));
  EXPECT_FALSE(events.contains(QStringLiteral("trash_purge")));
  EXPECT_EQ(purges_, 0);
  EXPECT_EQ(startup.rootView(), nullptr);
  EXPECT_TRUE(LicenseRegistry::entries().isEmpty());
  // The next start must see this run as unclean.
  EXPECT_TRUE(QFile::exists(markerPath()));
}

// Start-up with a scripted engine that loads. The engine is declared before the bridge, so it is
// destroyed after it.
class StartupWithEngine : public AppStartupTest {
 protected:
  void SetUp() override {
    AppStartupTest::SetUp();
    EngineBridge::setInstanceForTesting(&bridge_);
  }

  ScriptedEngine engine_;
  EngineBridge bridge_{[] { return ScriptedEngine::locationOf(); }};
};

// The full successful path: stored settings are read, steps are logged in order, the window takes
// the stored appearance, and the work that is not awaited follows later.
TEST_F(StartupWithEngine, CompletesInOrderAndFollowsTheStoredAppearance) {
  AppSettings stored;
  stored.appearanceMode = AppearanceMode::dark;
  stored.recentLibraries = {QStringLiteral("/a"), QStringLiteral("/b")};
  stored.includeSubfolders = false;
  await(stored.save());
  // Forgets the preferences held in memory, so the start has to read what save() wrote.
  AppTestEnv::restartServices();

  StartupSteps withProfile = steps();
  // steps() leaves the profile out, so this test gives a fixed one. The log must keep the two
  // fields in the order given here.
  withProfile.deviceProfile = []() -> QCoro::Task<LogFields> {
    co_return LogFields{{QStringLiteral("deviceModel"), QStringLiteral("Test PC")}, {QStringLiteral("cores"), 8}};
  };
  AppStartup startup(withProfile);
  await(startup.run());

  const auto lines = log();
  const QStringList events = eventNames(lines);
  const auto device = findEvent(lines, QStringLiteral("system_device"));
  EXPECT_EQ(device.fieldOrder, (QStringList{QStringLiteral("deviceModel"), QStringLiteral("cores")}));
  EXPECT_EQ(device.fields.value(QStringLiteral("cores")), 8);
  // This local list hides the fixture's steps() for the rest of the test.
  const QStringList steps{QStringLiteral("bridge_init"), QStringLiteral("android_app_data_init"),
                          QStringLiteral("app_support_root"), QStringLiteral("folder_access_restore"),
                          QStringLiteral("startup_complete")};
  // Each position must be greater than the last, so other events may stand between the steps.
  // Starting at -1 makes a missing first step fail too, since indexOf also gives -1.
  qsizetype last = -1;
  for (const QString& step : steps) {
    const qsizetype at = events.indexOf(step);
    EXPECT_GT(at, last) << step.toStdString() << " in " << events.join(u',').toStdString();
    last = at;
    // The closing line carries no "ok" field. Its own fields are checked after the loop.
    if (step != QLatin1String("startup_complete")) {
      EXPECT_EQ(lines[at].fields.value(QStringLiteral("ok")), true);
      EXPECT_EQ(lines[at].fieldOrder, (QStringList{QStringLiteral("elapsedMs"), QStringLiteral("ok")}));
    }
  }
  const auto complete = findEvent(lines, QStringLiteral("startup_complete"));
  EXPECT_EQ(complete.level, QStringLiteral("info"));
  EXPECT_EQ(
      complete.fieldOrder,
      (QStringList{QStringLiteral("elapsedMs"), QStringLiteral("recentLibraries"), QStringLiteral("includeSubfolders"),
                   QStringLiteral("compareAcrossFolders"), QStringLiteral("language"), QStringLiteral("appearance")}));
  // The log gets the number of recent libraries, here 2 for "/a" and "/b", not their paths. Fields
  // not stored above show their defaults: comparing across folders is true and the language is
  // "system".
  EXPECT_EQ(complete.fields.value(QStringLiteral("recentLibraries")), 2);
  EXPECT_EQ(complete.fields.value(QStringLiteral("includeSubfolders")), false);
  EXPECT_EQ(complete.fields.value(QStringLiteral("compareAcrossFolders")), true);
  EXPECT_EQ(complete.fields.value(QStringLiteral("language")), QStringLiteral("system"));
  EXPECT_EQ(complete.fields.value(QStringLiteral("appearance")), QStringLiteral("dark"));

  EXPECT_EQ(appThemeMode().value(), ThemeMode::dark);
  // Without a chosen language the notifier stays empty, which is how "system" is expressed here.
  EXPECT_FALSE(appLocale().value().has_value());
  ASSERT_NE(startup.rootView(), nullptr);
  EXPECT_TRUE(startup.rootView()->isVisible());
  EXPECT_TRUE(startup.rootView()->activeTheme().isDark());
  ASSERT_NE(startup.purgeTimer(), nullptr);
  EXPECT_TRUE(startup.purgeTimer()->isActive());
  EXPECT_FALSE(startup.purgeTimer()->isSingleShot());
  // 24 × 60 × 60 × 1000 ms, one day. The timer repeats, so an application left open purges again
  // daily.
  EXPECT_EQ(startup.purgeTimer()->interval(), 86'400'000);
  EXPECT_EQ(LicenseRegistry::entries(), engineLicenseEntries());
  // Without this check, two empty lists would satisfy the comparison above.
  EXPECT_FALSE(LicenseRegistry::entries().isEmpty());

  // The first purge and title-bar message are not awaited by the start-up.
  EXPECT_TRUE(QTest::qWaitFor([&] { return purges_ == 1 && !titleBarCalls_.isEmpty(); }));
  // Gives a surplus title-bar call the chance to arrive before the exact list is compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(titleBarCalls_, QStringList{QStringLiteral("setTitleBarDark(true)")});
  // Reads the log again, because the copy above was taken before the purge was waited for.
  EXPECT_EQ(findEvent(log(), QStringLiteral("trash_purge")).fields.value(QStringLiteral("ok")), true);

  // Later changes follow the notifier; the same mode again sends nothing.
  appThemeMode().setValue(ThemeMode::system);
  appThemeMode().setValue(ThemeMode::system);
  EXPECT_TRUE(QTest::qWaitFor([&] { return titleBarCalls_.size() == 2; }));
  // The wait ends at the second call. This turn of the event loop lets a third one show up if the
  // repeated mode had sent it.
  QCoreApplication::processEvents();
  EXPECT_EQ(titleBarCalls_,
            (QStringList{QStringLiteral("setTitleBarDark(true)"), QStringLiteral("followSystemTitleBar()")}));
}

// Covers a stored language and a leftover marker in one start. The marker must be written before
// the run, since its presence is what makes the previous run count as unclean.
TEST_F(StartupWithEngine, ChosenLanguageSetsTheLocaleAndUsageStartHearsOfAnUncleanRun) {
  AppSettings stored;
  stored.language = QStringLiteral("pt-BR");
  await(stored.save());
  testing::writeFileBytes(markerPath(), R"({"sessionId":"0badc0de","phase":"scanning"})");
  AppTestEnv::restartServices();

  // Stays empty if the step is never called, so the check below tells "not called" from "called
  // with false".
  std::optional<bool> usageHeardUnclean;
  StartupSteps withUsage = steps();
  withUsage.startUsageCounts = [&](bool unclean) -> QCoro::Task<> {
    usageHeardUnclean = unclean;
    co_return;
  };
  // An empty device profile logs nothing.
  withUsage.deviceProfile = []() -> QCoro::Task<LogFields> { co_return LogFields{}; };
  AppStartup startup(withUsage);
  await(startup.run());

  EXPECT_EQ(findEvent(log(), QStringLiteral("startup_complete")).fields.value(QStringLiteral("language")),
            QStringLiteral("pt-BR"));
  ASSERT_TRUE(appLocale().value().has_value());
  EXPECT_EQ(appLocale().value()->country, QStringLiteral("BR"));
  // The setting is stored as "pt-BR" with a hyphen, while the localizations name the same locale
  // with an underscore.
  EXPECT_EQ(AppLocalizationsX::l10n().localeName(), QStringLiteral("pt_BR"));
  EXPECT_EQ(usageHeardUnclean, true);
  EXPECT_FALSE(eventNames(log()).contains(QStringLiteral("system_device")));
}

// Damaged settings never reset in silence: the file is kept aside, the log
// says why right after its header, and the start goes on from the defaults.
TEST_F(StartupWithEngine, DamagedPreferencesAreKeptAsideLoggedAndStartFromDefaults) {
  AppSettings stored;
  stored.appearanceMode = AppearanceMode::dark;
  stored.recentLibraries = {QStringLiteral("/photos/a"), QStringLiteral("/photos/b")};
  await(stored.save());
  const QString path = env_.filePath(QStringLiteral("preferences.ini"));
  const QByteArray whole = testing::readFileBytes(path);
  // Everything from the second library's path onwards is dropped, so the file ends in the middle
  // of a line.
  const QByteArray cut = whole.left(whole.indexOf("/photos/b"));  // a write cut short
  testing::writeFileBytes(path, cut);
  AppTestEnv::restartServices();

  AppStartup startup(steps());
  await(startup.run());

  const auto lines = log();
  const QStringList events = eventNames(lines);
  // Index 0 is the log's header, so the damage is reported before any start-up step.
  EXPECT_EQ(events.indexOf(QStringLiteral("preferences_damaged")), 1) << events.join(u',').toStdString();
  const auto damaged = findEvent(lines, QStringLiteral("preferences_damaged"));
  EXPECT_EQ(damaged.level, QStringLiteral("warn"));
  EXPECT_EQ(damaged.fields.value(QStringLiteral("reason")), QStringLiteral("last line cut short"));
  EXPECT_EQ(damaged.fields.value(QStringLiteral("bytes")), cut.size());
  EXPECT_EQ(damaged.fields.value(QStringLiteral("keptAs")), QStringLiteral("preferences.ini.bad"));
  // The file kept aside holds the damaged bytes unchanged, next to the original path with ".bad"
  // added.
  EXPECT_EQ(testing::readFileBytes(path + QStringLiteral(".bad")), cut);
  const auto complete = findEvent(lines, QStringLiteral("startup_complete"));
  // Nothing is salvaged piece by piece: dark mode and two libraries were saved, yet the start
  // reports "system" and 0.
  EXPECT_EQ(complete.fields.value(QStringLiteral("appearance")), QStringLiteral("system"));
  EXPECT_EQ(complete.fields.value(QStringLiteral("recentLibraries")), 0);
  EXPECT_EQ(appThemeMode().value(), ThemeMode::system);
}

// Closing the window only begins the exit. Approval comes after the session's end is logged and
// its marker removed, and the window disappears last.
TEST_F(StartupWithEngine, ExitRequestIsAnsweredOnlyAfterTheCleanShutdown) {
  AppStartup startup(steps());
  await(startup.run());
  QWidget* window = startup.rootView();
  QSignalSpy approved(startup.lifecycleListener(), &LifecycleListener::exitApproved);
  // Without this the later check for a missing marker would prove nothing.
  ASSERT_TRUE(QFile::exists(markerPath()));

  window->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !approved.isEmpty(); }));
  // Comparing the found line's own event name is a check that the line exists. By the time of the
  // approval it must be written, so there is no further wait.
  EXPECT_EQ(findEvent(log(), QStringLiteral("session_end")).event, QStringLiteral("session_end"));
  EXPECT_FALSE(QFile::exists(markerPath()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
}

// A suspended application may be ended by the system without notice, so the pause removes the
// marker and the return writes it again.
TEST_F(StartupWithEngine, PauseAndRestartRewriteTheMarkerWithTheSamePhase) {
  AppStartup startup(steps());
  await(startup.run());
  // Sets a known phase, so the marker written after the pause has something to carry over.
  await(SessionBreadcrumb::instance().setPhase(SessionPhase::reviewing));
  LifecycleListener* lifecycle = startup.lifecycleListener();

  lifecycle->onApplicationStateChanged(Qt::ApplicationSuspended);
  // The removal must be seen before the application becomes active again. Otherwise the old file
  // would satisfy the next wait at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(markerPath()); }));
  lifecycle->onApplicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(markerPath()); }));
  const QJsonObject marker = QJsonDocument::fromJson(testing::readFileBytes(markerPath())).object();
  EXPECT_EQ(marker.value(QStringLiteral("phase")).toString(), QStringLiteral("reviewing"));
  EXPECT_FALSE(marker.contains(QStringLiteral("lastEvent")));
}

// Minimizing and the application's hidden state can both report the same disappearance, and it
// must be counted once.
TEST_F(StartupWithEngine, GoingOutOfSightTellsUsageOncePerHiding) {
  AppStartup startup(steps());
  await(startup.run());
  QWidget* window = startup.rootView();

  window->showMinimized();
  EXPECT_TRUE(QTest::qWaitFor([&] { return backgrounded_ == 1; }));
  // The window is already out of sight, so this second signal leaves the count at 1.
  startup.lifecycleListener()->onApplicationStateChanged(Qt::ApplicationHidden);
  EXPECT_EQ(backgrounded_, 1);
  // Coming back into view ends the first hiding. The next hidden state is therefore a new one and
  // raises the count to 2.
  window->showNormal();
  startup.lifecycleListener()->onApplicationStateChanged(Qt::ApplicationActive);
  startup.lifecycleListener()->onApplicationStateChanged(Qt::ApplicationHidden);
  EXPECT_EQ(backgrounded_, 2);
}

// Calls the timing wrapper alone: it must write the failure to the log and still let the caller
// receive the exception.
TEST_F(AppStartupTest, TimedStepLogsItsFailureAndRaisesItAgain) {
  // No start-up runs in this test, so the log has to be opened by hand.
  await(DiagnosticsLog::instance().init());
  EXPECT_THROW(await(AppStartup::timed(QStringLiteral("folder_access_restore"),
                                       []() -> QCoro::Task<> {
                                         throw std::runtime_error("no access");
                                         // Never reached, but it makes the lambda a coroutine.
                                         // Without it the exception would leave the call itself
                                         // instead of travelling in the task.
                                         co_return;
                                       })),
               std::runtime_error);
  const auto line = findEvent(log(), QStringLiteral("folder_access_restore"));
  EXPECT_EQ(line.level, QStringLiteral("error"));
  // A failed step puts the error fields first. A successful one has only "elapsedMs" and "ok", in
  // that order.
  EXPECT_EQ(line.fieldOrder, (QStringList{QStringLiteral("errorType"), QStringLiteral("error"),
                                          QStringLiteral("elapsedMs"), QStringLiteral("ok")}));
  EXPECT_EQ(line.fields.value(QStringLiteral("error")), QStringLiteral("no access"));
  EXPECT_EQ(line.fields.value(QStringLiteral("ok")), false);
}

// A purge is housekeeping, so its failure must reach the log but not the caller.
TEST_F(AppStartupTest, FailingPurgeLogsAWarningAndTheNextRunGoesOn) {
  await(DiagnosticsLog::instance().init());
  bool fail = true;
  // Captures the flag by reference, so the same function fails on the first run and succeeds on
  // the second.
  const auto maintenance = [&](AppSettings) -> QCoro::Task<> {
    if (fail) throw std::runtime_error("trash index busy");
    co_return;
  };
  // Returning normally is part of the check: an exception passed on would end the test here.
  await(AppStartup::purgeExpiredTrashQuietly(maintenance));
  fail = false;
  await(AppStartup::purgeExpiredTrashQuietly(maintenance));

  // Both runs log the same event name, so the lines are collected in order instead of looked up
  // singly.
  QList<testing::LogLine> purges;
  for (const auto& line : log()) {
    if (line.event == QLatin1String("trash_purge")) purges << line;
  }
  ASSERT_EQ(purges.size(), 2);
  EXPECT_EQ(purges[0].level, QStringLiteral("warn"));
  EXPECT_EQ(purges[0].fields.value(QStringLiteral("error")), QStringLiteral("trash index busy"));
  // Unlike a timed start-up step, which logs "ok" as false at level error, a failed purge logs a
  // warning with no "ok" field.
  EXPECT_FALSE(purges[0].fields.contains(QStringLiteral("ok")));
  EXPECT_EQ(purges[1].level, QStringLiteral("info"));
  EXPECT_EQ(purges[1].fields.value(QStringLiteral("ok")), true);
}

// The real engine library under the real start-up: its photo store is damaged.
class StartupWithRealEngine : public AppStartupTest {
 protected:
  // The engine takes its data folder from the environment, so the variable is set before a
  // start-up can use the bridge.
  void SetUp() override {
    AppStartupTest::SetUp();
    qputenv("ZANDEL_ENGINE_DATA_DIR", engineData_.path().toLocal8Bit());
    EngineBridge::setInstanceForTesting(&bridge_);
  }
  void TearDown() override {
    AppStartupTest::TearDown();
    // The variable belongs to the process and names a folder that is deleted with this fixture, so
    // it must not stay set for later tests.
    qunsetenv("ZANDEL_ENGINE_DATA_DIR");
  }

  // Scans the photo folder with default options and returns the number of photos found. Each call
  // is a new scan.
  QCoro::Task<qint64> scanPhotos() {
    const ScanSummaryDto summary = co_await testing::scanFolder(photos_.path(), AppSettings{}.toScanOptions());
    co_return summary.totalPhotos;
  }

  // Both folders are declared before the bridge, so they are deleted only after it is gone.
  QTemporaryDir engineData_;
  QTemporaryDir photos_;
  EngineBridge bridge_{testing::realEngineLibrary};
};

// The start succeeds over a broken photo store. The engine moves that file aside, scans into a
// fresh one and reports the swap a single time.
TEST_F(StartupWithRealEngine, ADamagedPhotoStoreIsKeptAsideScansRunAndThePersonIsToldOnce) {
  // Plain text, 29 bytes repeated 200 times. It lacks the header an SQLite file begins with, so it
  // cannot be opened as a database.
  testing::writeFileBytes(engineData_.filePath(QStringLiteral("engine.sqlite3")),
                          QByteArray("this is no database any more ").repeated(200));
  for (int i = 0; i < 2; ++i) {
    QImage photo(320, 240, QImage::Format_RGB32);
    // Hues 0 and 150 give two clearly different pictures.
    photo.fill(QColor::fromHsv(i * 150, 200, 200));
    ASSERT_TRUE(photo.save(photos_.filePath(QStringLiteral("photo%1.jpg").arg(i))));
  }
  AppStartup startup(steps());
  await(startup.run());

  EXPECT_EQ(await(scanPhotos()), 2);
  MessageArea* messages = MessageArea::of(startup.rootView());
  const QString told = AppLocalizationsX::l10n().photoStoreReplacedMessage(kAppName);
  // The message may arrive after the scan has returned, hence the wait. The assertion also guards
  // the use of the current bar on the next line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return messages->currentText() == told; }));
  EXPECT_EQ(messages->currentBar()->objectName(), QStringLiteral("app.photoStoreReplaced"));
  const auto line = findEvent(log(), QStringLiteral("photo_store_kept_aside"));
  EXPECT_EQ(line.level, QStringLiteral("warn"));
  // This line records the full path, whereas the damaged preferences record only a file name.
  EXPECT_EQ(line.fields.value(QStringLiteral("keptAs")).toString(),
            engineData_.filePath(QStringLiteral("engine.sqlite3.bad")));
  EXPECT_TRUE(QFileInfo::exists(engineData_.filePath(QStringLiteral("engine.sqlite3.bad"))));

  // Once: the next scan runs on the fresh store and tells nothing more.
  EXPECT_EQ(await(scanPhotos()), 2);
  QCoreApplication::processEvents();
  // The first message may still be showing, so a second one would be waiting in the queue.
  EXPECT_EQ(messages->queuedCount(), 0);
  int reported = 0;
  for (const auto& entry : log()) reported += entry.event == QLatin1String("photo_store_kept_aside") ? 1 : 0;
  EXPECT_EQ(reported, 1);
}

}  // namespace
}  // namespace zandel
