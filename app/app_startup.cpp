/*
 * Carries the application from the first turn of the event loop to a visible root view.
 * runApplication starts AppStartup::run as a detached task, and run awaits the log, the engine and
 * the stored settings one after another, since later steps read what earlier ones prepared. Work
 * the window need not wait for, such as the device profile, the update check and the trash purge,
 * is detached, so its failure does not stop the start-up. A failure of an awaited step travels up
 * to runApplication, which shows a message and ends the loop. What must outlive run, such as the
 * timer and the view, is held by the AppStartup object.
 */
#include "app_startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <stdexcept>

#include "error_hooks.h"
#include "l10n/app_localizations_ext.h"
#include "lifecycle_listener.h"
#include "services/app_info/package_info.h"
#include "services/core/async.h"
#include "services/diagnostics/engine_event_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "services/platform/native_window_theme.h"
#include "services/settings/coach_marks.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "services/settings/welcome_animation.h"
#include "services/storage/app_paths.h"
#include "services/storage/preferences_store.h"
#include "zandel_app.h"

namespace zandel {
namespace {

// An empty step counts as done, because calling an empty std::function would throw. The step is
// taken by reference, so the caller must keep it alive until the task completes; timed does so by
// holding it in its own coroutine frame.
QCoro::Task<> runStep(const std::function<QCoro::Task<>()>& step) {
  if (step) co_await step();
}

// The log's set-up is the first to read the preferences; a damaged file it
// met was moved aside then, and the log is ready now to say so.
QCoro::Task<> logDamagedPreferences() {
  try {
    PreferencesStore* store = co_await PreferencesStore::obtain();
    if (const std::optional<PreferencesDamage> damage = store->takeDamage()) {
      // A missing keptAs is logged as an invalid QVariant, so the field is present either way.
      DiagnosticsLog::instance().warn(
          QStringLiteral("preferences_damaged"),
          {{QStringLiteral("reason"), damage->reason},
           {QStringLiteral("bytes"), damage->bytes},
           {QStringLiteral("keptAs"), damage->keptAs ? QVariant(*damage->keptAs) : QVariant()}});
    }
  } catch (...) {
    // An unreadable file fails the settings load below, which reports it.
  }
}

}  // namespace

AppStartup::AppStartup(StartupSteps steps) : steps_(std::move(steps)) {}

// Defined here because the header only forward-declares the types behind the unique_ptr members,
// and deleting them needs the complete types.
AppStartup::~AppStartup() = default;

// Both parameters are taken by value: the body may suspend, and a lambda's captures must stay
// alive in this frame until it finishes.
QCoro::Task<> AppStartup::timed(QString label, std::function<QCoro::Task<>()> body) {
  QElapsedTimer clock;
  clock.start();
  try {
    co_await runStep(body);
  } catch (...) {
    DiagnosticsLog::instance().error(label, std::current_exception(), std::nullopt,
                                     {{QStringLiteral("elapsedMs"), clock.elapsed()}, {QStringLiteral("ok"), false}});
    // Raised again so that run stops at the failed step instead of going on without it.
    throw;
  }
  DiagnosticsLog::instance().event(label,
                                   {{QStringLiteral("elapsedMs"), clock.elapsed()}, {QStringLiteral("ok"), true}});
}

// Without a provider, or with an empty profile, nothing is logged.
QCoro::Task<> AppStartup::logSystemProfile(std::function<QCoro::Task<LogFields>()> deviceProfile) {
  if (!deviceProfile) co_return;
  const LogFields device = co_await deviceProfile();
  if (!device.isEmpty()) DiagnosticsLog::instance().event(QStringLiteral("system_device"), device);
}

// Static and given its own copy of the maintenance function, so a detached run that is still going
// does not depend on the AppStartup object.
QCoro::Task<> AppStartup::purgeExpiredTrashQuietly(std::function<QCoro::Task<>(AppSettings)> maintenance) {
  try {
    // Read afresh so each run uses the retention stored at that moment.
    const AppSettings settings = co_await AppSettings::load();
    // Thrown inside the try block, so a missing function ends as a "trash_purge" warning like any
    // other failure.
    if (!maintenance) throw std::logic_error("no trash maintenance to run");
    auto purge = maintenance(settings);
    co_await std::move(purge);
    DiagnosticsLog::instance().event(QStringLiteral("trash_purge"), {{QStringLiteral("ok"), true}});
  } catch (...) {
    DiagnosticsLog::instance().error(QStringLiteral("trash_purge"), std::current_exception(), std::nullopt, {},
                                     QStringLiteral("warn"));
  }
}

QCoro::Task<> AppStartup::run() {
  // The hooks come before the log's own set-up, so that messages raised during it are already
  // caught.
  installErrorHandlers();
  co_await DiagnosticsLog::instance().init();
  // What the engine does on its own (recoveries at opening, stores kept aside) goes into the log.
  logEngineEvents();
  co_await logDamagedPreferences();
  // Detached, so a slow device query does not delay the engine.
  spawnDetached(logSystemProfile(steps_.deviceProfile), QStringLiteral("system_profile"));
  co_await SessionBreadcrumb::instance().start();

  // Starts after the log and the breadcrumb are ready, so "startup_complete" leaves their time
  // out: 40 ms for them and 300 ms for the steps below is logged as about 300.
  QElapsedTimer sinceEngine;
  sinceEngine.start();
  // Each task is made in a statement of its own: temporaries inside a
  // co_await expression are destroyed twice by GCC 12.
  auto engine = timed(QStringLiteral("bridge_init"), steps_.initEngine);
  co_await std::move(engine);
  // No app-data folder to prepare on the desktop; the step still reports its timing.
  auto appData = timed(QStringLiteral("android_app_data_init"), nullptr);
  // The null function makes runStep return at once, so this entry reads ok with a time near zero.
  co_await std::move(appData);
  auto supportRoot = timed(QStringLiteral("app_support_root"), steps_.initAppSupportRoot);
  co_await std::move(supportRoot);
  auto folderAccess = timed(QStringLiteral("folder_access_restore"), steps_.restoreFolderAccess);
  co_await std::move(folderAccess);
  // These three loads are not wrapped in timed, so a failure here has no labelled entry of its own
  // and is logged by runApplication.
  co_await CoachMarkController::instance().load();
  co_await WelcomeAnimation::instance().load();
  const AppSettings settings = co_await AppSettings::load();

  // Marks the end of loading, not the visible window, which is built further down.
  DiagnosticsLog::instance().event(QStringLiteral("startup_complete"),
                                   {{QStringLiteral("elapsedMs"), sinceEngine.elapsed()},
                                    {QStringLiteral("recentLibraries"), qint64(settings.recentLibraries.size())},
                                    {QStringLiteral("includeSubfolders"), settings.includeSubfolders},
                                    {QStringLiteral("compareAcrossFolders"), settings.compareAcrossFolders},
                                    {QStringLiteral("language"), settings.language.value_or(QStringLiteral("system"))},
                                    {QStringLiteral("appearance"), enumName(settings.appearanceMode)}});

  // Theme and locale are set before the root view is constructed, so it can start with the stored
  // choices.
  appThemeMode().setValue(themeModeFor(settings.appearanceMode));
  appLocale().setValue(localeForLanguage(settings.language));

  // The first value is sent here; the listener added after it sends every change.
  spawnDetached(syncNativeTitleBar(appThemeMode().value()), QStringLiteral("title_bar"));
  // A bare object that serves as the connection's context: destroying it disconnects the lambda,
  // which has no receiver of its own.
  titleBarFollower_ = std::make_unique<QObject>();
  QObject::connect(&appThemeMode(), &ThemeController::changed, titleBarFollower_.get(),
                   [](ThemeMode mode) { spawnDetached(syncNativeTitleBar(mode), QStringLiteral("title_bar")); });

  if (steps_.checkForUpdate) spawnDetached(steps_.checkForUpdate(), QStringLiteral("update_check"));

  // Purges once now, because the timer first fires a whole period later.
  spawnDetached(purgeExpiredTrashQuietly(steps_.runTrashMaintenance), QStringLiteral("trash_purge"));
  purgeTimer_ = std::make_unique<QTimer>();
  purgeTimer_->setObjectName(QStringLiteral("app.trashPurgeTimer"));
  // 86,400 s become 86,400,000 ms, well within the range of a 32-bit int.
  purgeTimer_->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kPurgePeriod));
  // Captures a copy of the function rather than this, and the timer as context ends the connection
  // with it.
  QObject::connect(purgeTimer_.get(), &QTimer::timeout, purgeTimer_.get(), [maintenance = steps_.runTrashMaintenance] {
    spawnDetached(purgeExpiredTrashQuietly(maintenance), QStringLiteral("trash_purge"));
  });
  purgeTimer_->start();

  if (steps_.engineLicenseEntries) LicenseRegistry::addProducer(steps_.engineLicenseEntries);

  if (steps_.startUsageCounts) {
    // A record left by the previous session is what counts as an unclean end.
    const bool previousUnclean = SessionBreadcrumb::instance().previous().has_value();
    spawnDetached(steps_.startUsageCounts(previousUnclean), QStringLiteral("usage_start"));
  }

  rootView_ = std::make_unique<ZandelApp>();
  // The presenter gets a plain pointer; ownership stays with rootView_.
  if (steps_.presentRootView) {
    steps_.presentRootView(rootView_.get());
  } else {
    rootView_->show();
  }
  watchLifecycle();
}

// Needs rootView_ to be set, so run calls it last. The listener is declared after the view in the
// class and is therefore destroyed before it.
void AppStartup::watchLifecycle() {
  lifecycle_ = std::make_unique<LifecycleListener>(rootView_.get(), steps_.appBackgrounded);
}

// The queued lambda holds startup by reference, so the object must outlive the event loop.
int runApplication(AppStartup& startup, std::function<void(const QString& message)> showFailure) {
  // Started from the running loop, so that ending the loop on failure works.
  QTimer::singleShot(0, [&startup, showFailure = std::move(showFailure)] {
    // The coroutine lambda captures nothing and takes its data as parameters. Captures would die
    // with the temporary closure at the first suspension, while parameters are kept in the
    // coroutine frame.
    spawnDetached(
        [](AppStartup& startup, std::function<void(const QString&)> showFailure) -> QCoro::Task<> {
          try {
            co_await startup.run();
          } catch (...) {
            // What the uncaught-error hook would log for a start-up nobody awaits.
            reportUncaughtAsyncError(std::current_exception(), QStringLiteral("main"));
            // Otherwise closing a failure window, as the last one open, could end the loop with
            // code 0 before exit(1) is reached.
            QApplication::setQuitOnLastWindowClosed(false);
            if (showFailure) {
              // Works even when no table has been installed yet, since l10n() then resolves one
              // from the system's languages.
              showFailure(AppLocalizationsX::l10n().startupFailedMessage(kAppName, AppPaths::logsDir()));
            }
            QCoreApplication::exit(1);
          }
        }(startup, showFailure),
        QStringLiteral("main"));
  });
  return QCoreApplication::exec();
}

}  // namespace zandel
