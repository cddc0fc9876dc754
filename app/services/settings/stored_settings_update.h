// Changing a few settings without reverting the rest: a screen that holds an
// older record (the one a scan started with) must not save that record, or
// every field saved since (recent folders, last roots) would go back.
#pragma once

#include <QCoro/QCoroTask>

#include "services/settings/app_settings.h"

namespace zandel {

// Loads the stored record, applies `changes` to it, saves it and returns it.
// A store failure is raised to the caller.
QCoro::Task<AppSettings> updateStoredSettings(AppSettings::Changes changes);

}  // namespace zandel
