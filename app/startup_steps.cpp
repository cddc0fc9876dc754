/*
 * Binds the start-up steps to the real services through lambdas, so building the set does no work
 * and a service is reached only when its step is called.
 */
#include "startup_steps.h"

#include "services/app_info/third_party_licenses.h"
#include "services/diagnostics/system_profile.h"
#include "services/settings/locale_controller.h"
#include "services/storage/app_support_root.h"
#include "services/storage/folder_access.h"
#include "services/trash/trash_maintenance.h"
#include "services/usage/usage_setup.h"
#include "shell/app_update.h"
#include "src/engine/engine_bridge.h"
#include "usage_counters/src/usage.h"

namespace zandel {

StartupSteps StartupSteps::production() {
  // presentRootView is not set here: it stays empty, which stands for the plain show.
  StartupSteps steps;
  steps.initEngine = [] { return EngineBridge::instance().init(); };
  steps.deviceProfile = [] { return SystemProfile::device(); };
  steps.initAppSupportRoot = [] { return AppSupportRoot::init(); };
  steps.restoreFolderAccess = [] { return FolderAccess::instance().restoreAll(); };
  steps.checkForUpdate = [] { return appUpdateChecker().check(); };
  steps.engineLicenseEntries = [] { return zandel::engineLicenseEntries(); };
  steps.startUsageCounts = [](bool previousSessionUnclean) {
    // Day records report the language the person chose, else the system's.
    setUsageChosenLanguageSource([]() -> std::optional<QString> {
      // Read anew at each call, so a language chosen later is reported without installing the
      // source again. No choice gives nullopt.
      const auto& chosen = appLocale().value();
      if (!chosen) return std::nullopt;
      return bcp47FromLocale(*chosen);
    });
    // Started after the source is in place, so the first record can already ask for the language.
    return zandel::startUsageCounts(previousSessionUnclean);
  };
  steps.appBackgrounded = [] { Usage::appBackgrounded(); };
  steps.runTrashMaintenance = [](AppSettings settings) -> QCoro::Task<> {
    auto maintenance = zandel::runTrashMaintenance(std::move(settings));
    // The step completes only once the maintenance has, and any value that task may yield is not
    // passed on.
    co_await std::move(maintenance);
  };
  return steps;
}

}  // namespace zandel
