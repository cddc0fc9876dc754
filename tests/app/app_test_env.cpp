#include "app/app_test_env.h"

#include "services/app_paths.h"
#include "services/preferences_store.h"

namespace zandel::testing {

AppTestEnv::AppTestEnv() {
  AppPaths::overrideSupportRootForTesting(dir_.path());
  restartServices();
}

AppTestEnv::~AppTestEnv() {
  restartServices();
  AppPaths::overrideSupportRootForTesting({});
}

void AppTestEnv::restartServices() { PreferencesStore::resetForTesting(); }

}  // namespace zandel::testing
