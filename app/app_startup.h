// The application's start-up in its fixed order, the error hooks, the daily
// purge of expired trash and the lifecycle listener.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "startup_steps.h"

class QObject;
class QTimer;

namespace zandel {

class LifecycleListener;
class ZandelApp;

class AppStartup {
 public:
  static constexpr std::chrono::seconds kPurgePeriod{86'400};

  explicit AppStartup(StartupSteps steps);
  ~AppStartup();
  AppStartup(const AppStartup&) = delete;
  AppStartup& operator=(const AppStartup&) = delete;

  // Every start-up step in order; completes once the root view is shown and
  // the lifecycle listener installed. A failure of an awaited step ends it
  // before the root view exists.
  QCoro::Task<> run();

  // Loads the settings afresh and runs the trash maintenance with them; logs
  // "trash_purge" (a failure at level warn) and never fails.
  static QCoro::Task<> purgeExpiredTrashQuietly(std::function<QCoro::Task<>(AppSettings)> maintenance);
  // Runs `body` and logs `label` with "elapsedMs" and "ok"; a failure is
  // logged at level error and raised again.
  static QCoro::Task<> timed(QString label, std::function<QCoro::Task<>()> body);

  ZandelApp* rootView() const { return rootView_.get(); }
  QTimer* purgeTimer() const { return purgeTimer_.get(); }
  LifecycleListener* lifecycleListener() const { return lifecycle_.get(); }

 private:
  static QCoro::Task<> logSystemProfile(std::function<QCoro::Task<LogFields>()> deviceProfile);
  void watchLifecycle();

  StartupSteps steps_;
  // Keeps the title-bar listener on `appThemeMode` for the module's life.
  std::unique_ptr<QObject> titleBarFollower_;
  std::unique_ptr<QTimer> purgeTimer_;
  std::unique_ptr<ZandelApp> rootView_;
  std::unique_ptr<LifecycleListener> lifecycle_;
};

// Runs the event loop with the start-up as its first work. When the start-up
// fails, the failure is logged as an uncaught asynchronous error, `showFailure`
// is given one plain message, and the loop ends with exit code 1.
int runApplication(AppStartup& startup, std::function<void(const QString& message)> showFailure);

}  // namespace zandel
