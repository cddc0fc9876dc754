/*
 * Compares the address of the active scheme at each application palette change and emits
 * switched() only when it differs; followTheme() applies the scheme once and connects the callback
 * to that signal. The application object must exist before the first use, as the constructor
 * installs an event filter on it.
 */
#include "zandel_ui_kit/theme_follower.h"

#include <QCoreApplication>
#include <QEvent>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {

ThemeSwitch::ThemeSwitch() : scheme_(&activeColorScheme()) {
  // The application hears of every palette change before its widgets do, so
  // views restyle before they repaint.
  QCoreApplication::instance()->installEventFilter(this);
}

ThemeSwitch& ThemeSwitch::instance() {
  static ThemeSwitch* watcher = new ThemeSwitch;
  return *watcher;
}

bool ThemeSwitch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
    const ColorScheme* now = &activeColorScheme();
    if (now != scheme_) {
      scheme_ = now;
      emit switched(*now);
    }
  }
  return QObject::eventFilter(watched, event);
}

void followTheme(QObject* context, std::function<void(const ColorScheme&)> apply) {
  ThemeSwitch& watcher = ThemeSwitch::instance();
  apply(activeColorScheme());
  // With `context` as receiver, Qt drops the connection when it is destroyed, so `apply` may
  // capture it.
  QObject::connect(&watcher, &ThemeSwitch::switched, context,
                   [apply = std::move(apply)](const ColorScheme& scheme) { apply(scheme); });
}

}  // namespace zandel
