/*
 * Points the support root at a temporary folder for the object's lifetime and makes the services
 * start over at both ends.
 */
#include "app/app_test_env.h"

#include "services/diagnostics/system_profile.h"
#include "services/photos/original_file_name.h"
#include "services/storage/app_paths.h"
#include "services/storage/app_support_root.h"
#include "services/storage/preferences_store.h"

namespace zandel::testing {

AppTestEnv::AppTestEnv() {
  AppPaths::overrideSupportRootForTesting(dir_.path());
  restartServices();
}

AppTestEnv::~AppTestEnv() {
  // Services forget the folder before the override is lifted and dir_ deletes it.
  restartServices();
  AppPaths::overrideSupportRootForTesting({});
}

void AppTestEnv::restartServices() {
  PreferencesStore::resetForTesting();
  AppSupportRoot::resetForTesting();
  SystemProfile::resetForTesting();
  resetOriginalFileNamesForTesting();
}

}  // namespace zandel::testing
