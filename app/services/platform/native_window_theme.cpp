#include "services/platform/native_window_theme.h"

#include "services/platform/method_channel.h"

namespace zandel {

QCoro::Task<> syncNativeTitleBar(ThemeMode mode) {
  const MethodChannel channel(QString::fromLatin1(kWindowThemeChannel));
  const QString method =
      mode == ThemeMode::system ? QStringLiteral("followSystemTitleBar") : QStringLiteral("setTitleBarDark");
  const ChannelValue argument = mode == ThemeMode::system ? ChannelValue() : ChannelValue(mode == ThemeMode::dark);
  try {
    auto call = channel.invokeMethod(method, argument);
    co_await std::move(call);
  } catch (const ChannelErrorReply&) {
    // The runner could not apply it; the title bar keeps its previous look.
  }
}

}  // namespace zandel
