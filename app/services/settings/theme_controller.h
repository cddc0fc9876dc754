// The app-wide appearance: which theme the root view shows. The settings
// screen and start-up write it; the root view and the title bar follow it.
#pragma once

#include <QObject>

#include "services/settings/app_settings.h"

namespace zandel {

enum class ThemeMode { system, light, dark };

class ThemeController : public QObject {
  Q_OBJECT

 public:
  ThemeMode value() const { return value_; }
  // Tells the listeners only when the mode actually changes.
  void setValue(ThemeMode mode);

  static ThemeController& instance();

 signals:
  void changed(zandel::ThemeMode mode);

 private:
  ThemeController() = default;
  ThemeMode value_ = ThemeMode::system;
};

// The app-wide notifier; created on first use following the system.
ThemeController& appThemeMode();

// light → light, dark → dark, system → follow the system.
ThemeMode themeModeFor(AppearanceMode appearance);

}  // namespace zandel
