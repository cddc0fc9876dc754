/*
 * Keeps the app-wide theme mode, announces changes to it, and maps the appearance setting to a
 * mode.
 */
#include "services/settings/theme_controller.h"

namespace zandel {

void ThemeController::setValue(ThemeMode mode) {
  if (mode == value_) return;
  value_ = mode;
  emit changed(mode);
}

ThemeController& ThemeController::instance() {
  // Lives as long as the module; never disposed.
  static ThemeController* controller = new ThemeController();
  return *controller;
}

ThemeController& appThemeMode() { return ThemeController::instance(); }

ThemeMode themeModeFor(AppearanceMode appearance) {
  switch (appearance) {
    case AppearanceMode::light:
      return ThemeMode::light;
    case AppearanceMode::dark:
      return ThemeMode::dark;
    case AppearanceMode::system:
      return ThemeMode::system;
  }
  // Reached when `appearance` holds none of the values above, such as a number cast to the enum;
  // the system's theme then applies.
  return ThemeMode::system;
}

}  // namespace zandel
