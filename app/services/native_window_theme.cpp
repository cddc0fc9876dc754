#include "services/native_window_theme.h"

#include "services/method_channel.h"

namespace zandel {

QCoro::Task<> syncNativeTitleBar(ThemeMode mode) {
  const MethodChannel channel(QString::fromLatin1(kWindowThemeChannel));
  try {
    switch (mode) {
      case ThemeMode::dark:
        co_await channel.invokeMethod(QStringLiteral("setTitleBarDark"), true);
        break;
      case ThemeMode::light:
        co_await channel.invokeMethod(QStringLiteral("setTitleBarDark"), false);
        break;
      case ThemeMode::system:
        co_await channel.invokeMethod(QStringLiteral("followSystemTitleBar"));
        break;
    }
  } catch (const ChannelErrorReply&) {
    // The runner could not apply it; the title bar keeps its previous look.
  }
}

}  // namespace zandel
