// Saving the settings screen's edits. Edits may follow each other faster
// than their saves; the saves run one after another, and each writes only the
// fields its edit changed onto the record as stored at that moment, so the
// last edit wins and a field another screen changed meanwhile is kept.
#pragma once

#include <QCoro/QCoroTask>

#include "services/settings/app_settings.h"

namespace zandel {

// `stored` with every field that differs between `before` and `after` taken
// from `after`.
AppSettings applySettingsEdit(const AppSettings& stored, const AppSettings& before, const AppSettings& after);

// Loads the stored record, applies the edit and saves, after every earlier
// edit's save has finished. Failures reach the caller.
QCoro::Task<> saveSettingsEdit(AppSettings before, AppSettings after);

}  // namespace zandel
