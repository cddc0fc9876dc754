// The colour scheme a widget is drawn in: the kit's dark scheme under a dark
// palette, the light one otherwise. Views read roles the palette lacks
// (outline-variant, the surface containers, inverse surface) from it.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <functional>

#include "zandel_ui_kit/theme_follower.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {

// Whether `widget` is drawn under a dark palette (a dark window colour).
inline bool isDarkPalette(const QWidget* widget) {
  return widget && widget->palette().color(QPalette::Window).lightness() < 128;
}

inline const ColorScheme& colorSchemeOf(const QWidget* widget) {
  return isDarkPalette(widget) ? zandelDarkColorScheme() : zandelColorScheme();
}

// A scheme role, its own alpha scaled by `opacity`.
inline QColor schemeColor(QRgb rgba, double opacity = 1.0) {
  QColor color = QColor::fromRgba(rgba);
  if (opacity != 1.0) color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

// A state layer: `layer` at `opacity` over the opaque `base` (hover, press).
inline QRgb stateLayer(QRgb base, QRgb layer, double opacity) {
  const auto mix = [opacity](int a, int b) { return static_cast<int>(a + (b - a) * opacity + 0.5); };
  return qRgb(mix(qRed(base), qRed(layer)), mix(qGreen(base), qGreen(layer)), mix(qBlue(base), qBlue(layer)));
}

// A colour for a style sheet: "rgba(r, g, b, a)".
inline QString cssColor(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
inline QString cssColor(QRgb rgba, double opacity = 1.0) { return cssColor(schemeColor(rgba, opacity)); }

// A style sheet made from the scheme in force, made again after every theme
// switch (a sheet keeps the colours it was given).
inline void setThemedStyleSheet(QWidget* widget, std::function<QString(const ColorScheme&)> sheet) {
  followTheme(widget,
              [widget, sheet = std::move(sheet)](const ColorScheme& scheme) { widget->setStyleSheet(sheet(scheme)); });
}

// Palette roles set from the scheme in force, set again after every theme
// switch (a role set on a widget no longer follows the application's).
inline void setThemedPalette(QWidget* widget, std::function<void(QPalette&, const ColorScheme&)> roles) {
  followTheme(widget, [widget, roles = std::move(roles)](const ColorScheme& scheme) {
    QPalette palette = widget->palette();
    roles(palette, scheme);
    widget->setPalette(palette);
  });
}

// One palette role in a scheme role. The text colour counts for both text
// roles: inside a scroll area a label draws in Text, not WindowText.
inline void setThemedColor(QWidget* widget, QPalette::ColorRole role, QRgb ColorScheme::*schemeRole,
                           double opacity = 1.0) {
  setThemedPalette(widget, [role, schemeRole, opacity](QPalette& palette, const ColorScheme& scheme) {
    palette.setColor(role, schemeColor(scheme.*schemeRole, opacity));
    if (role == QPalette::WindowText) palette.setColor(QPalette::Text, schemeColor(scheme.*schemeRole, opacity));
  });
}

}  // namespace zandel
