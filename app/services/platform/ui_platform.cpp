/*
 * Picks the interface platform when the program is compiled and turns its values into the two text
 * forms.
 */
#include "services/platform/ui_platform.h"

#include <QtGlobal>

namespace zandel {

UiPlatform currentUiPlatform() {
#if defined(Q_OS_WIN)
  return UiPlatform::windows;
#elif defined(Q_OS_MACOS)
  return UiPlatform::macos;
#elif defined(Q_OS_ANDROID)
  return UiPlatform::android;
#else
  // Every target not named above counts as linux.
  return UiPlatform::linux;
#endif
}

QString enumName(UiPlatform platform) {
  switch (platform) {
    case UiPlatform::android:
      return QStringLiteral("android");
    case UiPlatform::macos:
      return QStringLiteral("macos");
    case UiPlatform::windows:
      return QStringLiteral("windows");
    case UiPlatform::linux:
      return QStringLiteral("linux");
  }
  // Reached only by a value cast from outside the enum.
  return {};
}

QString enumText(UiPlatform platform) { return QStringLiteral("UiPlatform.") + enumName(platform); }

}  // namespace zandel
