// The kit's light and dark themes: the brand colour schemes, the bundled
// "Host Grotesk" font and the palette the widgets draw with.
#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

#include "zandel_ui_kit/color_scheme.h"

namespace zandel {

inline constexpr QRgb kZandelSeedColor = 0xFF2D7EA2;
inline constexpr char kHostGroteskFamily[] = "Host Grotesk";

// The Material 3 schemes derived from the seed, with the brand's primary,
// on-primary and secondary colours put in.
const ColorScheme& zandelColorScheme();
const ColorScheme& zandelDarkColorScheme();

struct ZandelTheme {
  ColorScheme colors;
  // The text font: the family first, then the families tried in order for a
  // glyph the first one lacks.
  QFont font;

  bool isDark() const { return colors.dark; }
  // The widgets' palette taken from the colour roles.
  QPalette palette() const;
};

const ZandelTheme& zandelTheme();
const ZandelTheme& zandelDarkTheme();

// The scheme the program draws in now: the dark one while the application's
// palette is dark.
const ColorScheme& activeColorScheme();

// Registers the bundled font files with the font database once; false when
// the build carries none (the font then falls back to the system's).
bool loadKitFonts();

}  // namespace zandel
