/*
 * Supplies the light and dark colour schemes, the themes that join each with the kit font, and the
 * Qt palette made from them. Schemes and themes are function-local statics, built on first use and
 * then handed out by reference. lightScheme() and darkScheme() set the Material roles and leave
 * the program's own to setOwnRoles(). activeColorScheme() keeps no flag of its own: it judges by
 * the application's current palette, so it follows a theme only once that theme's palette is
 * applied.
 */
#include "zandel_ui_kit/zandel_theme.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace zandel {
namespace {

// The program's own roles: signal colours that read the same in both themes,
// and those that need a lighter shade on the dark surface.
void setOwnRoles(ColorScheme& s) {
  // Colours are written as alpha, red, green, blue. QColor::fromRgba() honours the alpha byte, so
  // a value without the leading FF would come out fully transparent.
  s.keep = 0xFF43A047;
  s.keepFrame = 0xFF2E9D57;
  s.deleteFrame = 0xFFE5484D;
  s.deleteAccent = 0xFFFF5252;
  s.suggested = 0xFFFFC107;
  s.suggestedInk = 0xFFB26A00;
  s.screenshotBadge = 0xFF607D8B;
  s.decidedMuted = 0xFF9E9E9E;
  s.burst = 0xFFCC79A7;
  s.screenshot = 0xFF009E73;
  s.lowQuality = 0xFFD55E00;
  s.onPhoto = 0xFFFFFFFF;
  s.filmStrip = 0xFF1B1D20;
  s.filmHole = 0xFF3A3D42;
  // The caller must have set dark before. Both branches assign the same eight roles; one added to
  // a single branch would be left at its default in the other theme.
  if (s.dark) {
    s.warning = 0xFFFFB74D;
    s.success = 0xFF81C784;
    s.successText = 0xFFA5D6A7;
    s.wordmarkInk = 0xFFDFE3E7;  // on-surface
    s.tip = 0xFFC9B6FF;
    s.onTip = 0xFF2A1F4D;
    s.tipContainer = 0xFF2B253F;
    s.onTipContainer = 0xFFECE6FF;
  } else {
    s.warning = 0xFFC25E00;
    s.success = 0xFF2E7D32;
    s.successText = 0xFF1B5E20;
    s.wordmarkInk = 0xFF2C2C2A;
    s.tip = 0xFF6E4BD8;
    s.onTip = 0xFFFFFFFF;
    s.tipContainer = 0xFFF1ECFF;
    s.onTipContainer = 0xFF2A1F4D;
  }
}

// The Material 3 roles below were computed once from the seed 0xFF2D7EA2 with
// the npm package @material/material-color-utilities 0.4.0 (tonal-spot
// variant, standard contrast):
//   scheme = new SchemeTonalSpot(Hct.fromInt(0xFF2D7EA2), isDark, 0.0)
//   role   = MaterialDynamicColors.<role>.getArgb(scheme)
// and kept as constants so the build needs nothing of it. Marked lines are the
// brand colours that replace the derived ones.
ColorScheme lightScheme() {
  ColorScheme s;
  s.dark = false;
  s.primary = 0xFF2D7EA2;    // brand (derived: 0xFF1A6585)
  s.onPrimary = 0xFFFFFFFF;  // brand
  s.primaryContainer = 0xFFC2E8FF;
  s.onPrimaryContainer = 0xFF004D68;
  // The "fixed" roles of primary, secondary and tertiary have the same values in darkScheme(), so
  // a change belongs in both places.
  s.primaryFixed = 0xFFC2E8FF;
  s.primaryFixedDim = 0xFF8ECFF2;
  s.onPrimaryFixed = 0xFF001E2C;
  s.onPrimaryFixedVariant = 0xFF004D68;
  s.secondary = 0xFFEA7602;  // brand (derived: 0xFF4E616D)
  s.onSecondary = 0xFFFFFFFF;
  s.secondaryContainer = 0xFFD1E5F3;
  s.onSecondaryContainer = 0xFF364954;
  s.secondaryFixed = 0xFFD1E5F3;
  s.secondaryFixedDim = 0xFFB5C9D7;
  s.onSecondaryFixed = 0xFF091E28;
  s.onSecondaryFixedVariant = 0xFF364954;
  s.tertiary = 0xFF605A7D;
  s.onTertiary = 0xFFFFFFFF;
  s.tertiaryContainer = 0xFFE5DEFF;
  s.onTertiaryContainer = 0xFF484364;
  s.tertiaryFixed = 0xFFE5DEFF;
  s.tertiaryFixedDim = 0xFFC9C1EA;
  s.onTertiaryFixed = 0xFF1C1736;
  s.onTertiaryFixedVariant = 0xFF484364;
  s.error = 0xFFBA1A1A;
  s.onError = 0xFFFFFFFF;
  s.errorContainer = 0xFFFFDAD6;
  s.onErrorContainer = 0xFF93000A;
  // Becomes the palette's Window colour, whose lightness tells the themes apart: it has to stay at
  // 128 or more here and below 128 in darkScheme().
  s.surface = 0xFFF6FAFE;
  s.onSurface = 0xFF171C1F;
  s.surfaceDim = 0xFFD6DADE;
  s.surfaceBright = 0xFFF6FAFE;
  // From lowest to highest the containers get darker here; in darkScheme() they get lighter.
  s.surfaceContainerLowest = 0xFFFFFFFF;
  s.surfaceContainerLow = 0xFFF0F4F8;
  s.surfaceContainer = 0xFFEAEEF2;
  s.surfaceContainerHigh = 0xFFE5E9ED;
  s.surfaceContainerHighest = 0xFFDFE3E7;
  s.onSurfaceVariant = 0xFF40484D;
  s.outline = 0xFF71787D;
  s.outlineVariant = 0xFFC0C7CD;
  s.shadow = 0xFF000000;
  s.scrim = 0xFF000000;
  s.inverseSurface = 0xFF2C3134;
  s.onInverseSurface = 0xFFEDF1F5;
  s.inversePrimary = 0xFF8ECFF2;
  // Keeps the derived primary rather than the brand colour, as do inversePrimary and the dark
  // scheme's surfaceTint.
  s.surfaceTint = 0xFF1A6585;
  setOwnRoles(s);
  return s;
}

ColorScheme darkScheme() {
  ColorScheme s;
  s.dark = true;
  s.primary = 0xFF76BFDB;    // brand (derived: 0xFF8ECFF2)
  s.onPrimary = 0xFF082733;  // brand (derived: 0xFF003548)
  s.primaryContainer = 0xFF004D68;
  s.onPrimaryContainer = 0xFFC2E8FF;
  s.primaryFixed = 0xFFC2E8FF;
  s.primaryFixedDim = 0xFF8ECFF2;
  s.onPrimaryFixed = 0xFF001E2C;
  s.onPrimaryFixedVariant = 0xFF004D68;
  s.secondary = 0xFFEA7602;  // brand (derived: 0xFFB5C9D7)
  s.onSecondary = 0xFF20333D;
  s.secondaryContainer = 0xFF364954;
  s.onSecondaryContainer = 0xFFD1E5F3;
  s.secondaryFixed = 0xFFD1E5F3;
  s.secondaryFixedDim = 0xFFB5C9D7;
  s.onSecondaryFixed = 0xFF091E28;
  s.onSecondaryFixedVariant = 0xFF364954;
  s.tertiary = 0xFFC9C1EA;
  s.onTertiary = 0xFF312C4C;
  s.tertiaryContainer = 0xFF484364;
  s.onTertiaryContainer = 0xFFE5DEFF;
  s.tertiaryFixed = 0xFFE5DEFF;
  s.tertiaryFixedDim = 0xFFC9C1EA;
  s.onTertiaryFixed = 0xFF1C1736;
  s.onTertiaryFixedVariant = 0xFF484364;
  s.error = 0xFFFFB4AB;
  s.onError = 0xFF690005;
  s.errorContainer = 0xFF93000A;
  s.onErrorContainer = 0xFFFFDAD6;
  s.surface = 0xFF0F1417;
  s.onSurface = 0xFFDFE3E7;
  s.surfaceDim = 0xFF0F1417;
  s.surfaceBright = 0xFF353A3D;
  s.surfaceContainerLowest = 0xFF0A0F12;
  s.surfaceContainerLow = 0xFF171C1F;
  s.surfaceContainer = 0xFF1B2023;
  s.surfaceContainerHigh = 0xFF262B2E;
  s.surfaceContainerHighest = 0xFF313539;
  s.onSurfaceVariant = 0xFFC0C7CD;
  s.outline = 0xFF8A9297;
  s.outlineVariant = 0xFF40484D;
  s.shadow = 0xFF000000;
  s.scrim = 0xFF000000;
  s.inverseSurface = 0xFFDFE3E7;
  s.onInverseSurface = 0xFF2C3134;
  s.inversePrimary = 0xFF1A6585;
  s.surfaceTint = 0xFF8ECFF2;
  setOwnRoles(s);
  return s;
}

// The fonts are registered first so that the family name can be resolved. Size and weight come
// from the application's font; the themes store the result on first use, so a later change of that
// font does not reach them.
QFont kitFont() {
  loadKitFonts();
  QFont font = QGuiApplication::font();
  font.setFamilies({QString::fromLatin1(kHostGroteskFamily)});
  return font;
}

QColor withAlpha(QRgb rgb, int alpha) {
  QColor color = QColor::fromRgba(rgb);
  color.setAlpha(alpha);
  return color;
}

}  // namespace

const ColorScheme& zandelColorScheme() {
  static const ColorScheme scheme = lightScheme();
  return scheme;
}

const ColorScheme& zandelDarkColorScheme() {
  static const ColorScheme scheme = darkScheme();
  return scheme;
}

// The first call needs a running QGuiApplication because of the font; the colour schemes alone do
// not.
const ZandelTheme& zandelTheme() {
  static const ZandelTheme theme{zandelColorScheme(), kitFont()};
  return theme;
}

const ZandelTheme& zandelDarkTheme() {
  static const ZandelTheme theme{zandelDarkColorScheme(), kitFont()};
  return theme;
}

const ColorScheme& activeColorScheme() {
  const QPalette palette = QGuiApplication::palette();
  // Lightness runs from 0 to 255 as the mean of the largest and smallest channel: the dark surface
  // 0F1417 gives (23 + 15) / 2 = 19, the light one F6FAFE gives (254 + 246) / 2 = 250.
  return palette.color(QPalette::Window).lightness() < 128 ? zandelDarkColorScheme() : zandelColorScheme();
}

QPalette ZandelTheme::palette() const {
  const ColorScheme& c = colors;
  QPalette p;
  // Setting a colour without a group writes it for active, inactive and disabled alike, so the
  // disabled colours further down must come after these calls or they would be overwritten.
  const auto set = [&p](QPalette::ColorRole role, const QColor& color) { p.setColor(role, color); };
  set(QPalette::Window, QColor::fromRgba(c.surface));
  set(QPalette::WindowText, QColor::fromRgba(c.onSurface));
  set(QPalette::Base, QColor::fromRgba(c.surfaceContainerLow));
  set(QPalette::AlternateBase, QColor::fromRgba(c.surfaceContainer));
  set(QPalette::Text, QColor::fromRgba(c.onSurface));
  set(QPalette::PlaceholderText, QColor::fromRgba(c.onSurfaceVariant));
  set(QPalette::Button, QColor::fromRgba(c.surfaceContainerHigh));
  set(QPalette::ButtonText, QColor::fromRgba(c.primary));
  set(QPalette::BrightText, QColor::fromRgba(c.error));
  set(QPalette::Highlight, QColor::fromRgba(c.primary));
  set(QPalette::HighlightedText, QColor::fromRgba(c.onPrimary));
  set(QPalette::Link, QColor::fromRgba(c.primary));
  set(QPalette::LinkVisited, QColor::fromRgba(c.tertiary));
  set(QPalette::ToolTipBase, QColor::fromRgba(c.inverseSurface));
  set(QPalette::ToolTipText, QColor::fromRgba(c.onInverseSurface));
  set(QPalette::Light, QColor::fromRgba(c.surfaceBright));
  set(QPalette::Midlight, QColor::fromRgba(c.outlineVariant));
  set(QPalette::Mid, QColor::fromRgba(c.outline));
  set(QPalette::Dark, QColor::fromRgba(c.outline));
  set(QPalette::Shadow, QColor::fromRgba(c.shadow));
  // Disabled content: on-surface at 38 %, as Material draws it.
  const QColor disabled = withAlpha(c.onSurface, 97);
  // The alpha of 97 is 38 % of 255 (96.9, rounded).
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, disabled);
  }
  // Disabled containers: on-surface at 12 % over the surface, opaque, since
  // the style shades button panels from this colour and would lose the alpha.
  const auto overSurface = [&c](double amount) {
    // Moves from a towards b by the given share; adding 0.5 before the cast rounds to the nearest
    // integer. In the light theme red goes from 246 towards 23: 246 - 223 * 0.12 = 219.24, so 219.
    // In the dark theme it goes from 15 towards 223: 15 + 208 * 0.12 = 39.96, so 40.
    const auto mix = [amount](int a, int b) { return static_cast<int>(a + (b - a) * amount + 0.5); };
    return QColor(mix(qRed(c.surface), qRed(c.onSurface)), mix(qGreen(c.surface), qGreen(c.onSurface)),
                  mix(qBlue(c.surface), qBlue(c.onSurface)));
  };
  p.setColor(QPalette::Disabled, QPalette::Button, overSurface(0.12));
  p.setColor(QPalette::Disabled, QPalette::Highlight, overSurface(0.12));
  return p;
}

bool loadKitFonts() {
  // The initialiser runs once, and later calls return the stored result, even when it was false.
  // True means that at least one font was registered, not that all were.
  static const bool loaded = [] {
    bool any = false;
    const QDir fonts(QStringLiteral(":/zandel_ui_kit/fonts"));
    for (const QString& name : fonts.entryList({QStringLiteral("*.woff"), QStringLiteral("*.ttf")}, QDir::Files)) {
      // The registration stands left of the ||, so it runs for each file; with the operands
      // swapped, the first success would skip the remaining fonts. A negative id means that the
      // file was not accepted.
      any = QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0 || any;
    }
    return any;
  }();
  return loaded;
}

}  // namespace zandel
