/*
 * Applies a set of changes to the freshly loaded settings record, saves it and hands back the
 * result.
 */
#include "services/settings/stored_settings_update.h"

namespace zandel {

QCoro::Task<AppSettings> updateStoredSettings(AppSettings::Changes changes) {
  const AppSettings stored = co_await AppSettings::load();
  const AppSettings updated = stored.copyWith(changes);
  co_await updated.save();
  co_return AppSettings(updated);
}

}  // namespace zandel
