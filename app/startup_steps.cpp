#include "startup_steps.h"

#include "services/app_support_root.h"
#include "services/folder_access.h"
#include "services/system_profile.h"
#include "src/engine/engine_bridge.h"

namespace zandel {

StartupSteps StartupSteps::production() {
  StartupSteps steps;
  steps.initEngine = [] { return EngineBridge::instance().init(); };
  steps.deviceProfile = [] { return SystemProfile::device(); };
  steps.initAppSupportRoot = [] { return AppSupportRoot::init(); };
  steps.restoreFolderAccess = [] { return FolderAccess::instance().restoreAll(); };
  // Still to come from the parts that own them: the trash maintenance
  // (`runTrashMaintenance`), the update check (`appUpdateChecker().check()`),
  // the engine's notices (`engineLicenseEntries`), usage counting
  // (`startUsageCounts`) and `Usage::appBackgrounded`.
  return steps;
}

}  // namespace zandel
