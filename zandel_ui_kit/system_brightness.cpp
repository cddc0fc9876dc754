#include "zandel_ui_kit/system_brightness.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

#include <optional>

namespace zandel {
namespace {

std::optional<bool>& paletteWasDark() {
  static std::optional<bool> dark;
  return dark;
}

}  // namespace

void rememberSystemPalette() {
  if (paletteWasDark()) return;
  const QPalette palette = QGuiApplication::palette();
  paletteWasDark() = palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool systemPrefersDark() {
#if defined(Q_OS_WIN)
  const QSettings personalize(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
      QSettings::NativeFormat);
  const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
  if (light.isValid()) return light.toInt() == 0;
#endif
  rememberSystemPalette();
  return *paletteWasDark();
}

}  // namespace zandel
