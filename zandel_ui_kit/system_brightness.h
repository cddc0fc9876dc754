// Whether the system asks for a dark appearance, for the theme that follows
// the system, and a notifier for when the desktop's own switch changes it.
#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace zandel {

// Windows: the personalisation setting "AppsUseLightTheme" is 0. Linux: the
// desktop's colour scheme as its settings portal tells it (GNOME, KDE and
// others), else the platform's own palette as it was before the application
// set one.
bool systemPrefersDark();

// Remembers the platform's palette; call before the application replaces it.
void rememberSystemPalette();

// The desktop's appearance setting as it changes while the program runs.
class SystemAppearance : public QObject {
  Q_OBJECT

 public:
  static SystemAppearance& instance();

  // The desktop's preference, once its settings answered: dark or light;
  // none when it has none or cannot be asked.
  std::optional<bool> prefersDark() const { return prefersDark_; }
  // Takes the desktop's colour-scheme value (the portal's
  // "org.freedesktop.appearance" "color-scheme": 1 dark, 2 light, 0 none).
  void takeColorScheme(uint value);

 signals:
  void changed();

 private slots:
  // The portal's SettingChanged(namespace, key, value).
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  SystemAppearance();
  void ask();
  std::optional<bool> prefersDark_;
};

}  // namespace zandel
