// The colour scheme a widget is drawn in: the kit's dark scheme under a dark
// palette, the light one otherwise. Views read roles the palette lacks
// (outline-variant, the surface containers, inverse surface) from it.
#pragma once

#include <QColor>
#include <QWidget>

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

// The photo views' fixed signal colours (the same in light and dark).
inline const QColor kKeepGreen{0x43, 0xA0, 0x47};
inline const QColor kDeleteRedAccent{0xFF, 0x52, 0x52};
inline const QColor kBadgeAmber{0xFF, 0xC1, 0x07};
inline const QColor kBadgeBlueGrey{0x60, 0x7D, 0x8B};
inline const QColor kBadgeGrey{0x9E, 0x9E, 0x9E};

}  // namespace zandel
