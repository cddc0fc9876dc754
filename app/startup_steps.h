// The start-up steps that come from other parts of the application, one call
// each, so the start-up order stays in one place and tests can stand in for
// the slow or outside ones. An empty step has no work and completes at once.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

#include "services/app_info/license_registry.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/settings/app_settings.h"

class QWidget;

namespace zandel {

struct StartupSteps {
  // The engine library loaded and its compatibility stamp checked.
  std::function<QCoro::Task<>()> initEngine;
  // The device facts for "system_device"; empty when they cannot be read.
  std::function<QCoro::Task<LogFields>()> deviceProfile;
  std::function<QCoro::Task<>()> initAppSupportRoot;
  std::function<QCoro::Task<>()> restoreFolderAccess;
  // Empties the trash of entries older than the retention in `settings`.
  std::function<QCoro::Task<>(AppSettings settings)> runTrashMaintenance;
  std::function<QCoro::Task<>()> checkForUpdate;
  std::function<QList<LicenseEntry>()> engineLicenseEntries;
  std::function<QCoro::Task<>(bool previousSessionUnclean)> startUsageCounts;
  // The window went out of sight.
  std::function<void()> appBackgrounded;
  // Sizes, places and shows the root view once it exists (the program's own
  // rules); empty: plainly shown.
  std::function<void(QWidget* rootView)> presentRootView;

  // The real steps of the application.
  static StartupSteps production();
};

}  // namespace zandel
