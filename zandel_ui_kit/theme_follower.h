// Views that take colours when they are built (style sheets, icons on a
// label, palettes of a part) follow a switch between the light and the dark
// scheme through here, so a view built before the switch looks like one built
// after it.
#pragma once

#include <QObject>

#include <functional>

#include "zandel_ui_kit/color_scheme.h"

namespace zandel {

// Tells when the scheme in force (`activeColorScheme()`) changes: once per
// switch, as the application palette changes to the other scheme.
class ThemeSwitch : public QObject {
  Q_OBJECT

 public:
  static ThemeSwitch& instance();
  const ColorScheme& scheme() const { return *scheme_; }

 signals:
  void switched(const ColorScheme& scheme);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ThemeSwitch();
  const ColorScheme* scheme_;
};

// Runs `apply` now with the scheme in force and again after every switch, for
// as long as `context` lives.
void followTheme(QObject* context, std::function<void(const ColorScheme&)> apply);

}  // namespace zandel
