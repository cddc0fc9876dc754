#include "title_bar_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#ifdef _WIN32
#include <dwmapi.h>
#include <windows.h>
#endif

namespace zandel {

TitleBarTheme::TitleBarTheme(Painter painter, std::function<QWidget*()> mainWindow)
    : painter_(std::move(painter)), mainWindow_(std::move(mainWindow)) {}

void TitleBarTheme::install() {
  ChannelHub::instance().setHandler(QString::fromLatin1(kChannel), [this](QString method, ChannelValue arguments) {
    return handle(std::move(method), std::move(arguments));
  });
}

QCoro::Task<ChannelValue> TitleBarTheme::handle(QString method, ChannelValue arguments) {
  if (!watching_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    watching_ = true;
  }
  if (method == QLatin1String("setTitleBarDark")) {
    // Anything but a bool clears the override, as "follow the system" does.
    setOverride(arguments.isBool() ? std::optional<bool>(arguments.toBool()) : std::nullopt);
  } else if (method == QLatin1String("followSystemTitleBar")) {
    setOverride(std::nullopt);
  } else {
    throw ChannelNotImplemented(method);
  }
  co_return ChannelValue();
}

bool TitleBarTheme::eventFilter(QObject* watched, QEvent* event) {
  const bool mainWindowShown = (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) &&
                               watched->objectName() == QLatin1String("app.root");
  if (mainWindowShown || event->type() == QEvent::ThemeChange) apply();
  return QObject::eventFilter(watched, event);
}

void TitleBarTheme::setOverride(std::optional<bool> dark) {
  override_ = dark;
  apply();
}

void TitleBarTheme::apply() {
  QWidget* window = mainWindow_ ? mainWindow_() : nullptr;
  if (!window) return;  // applied when the window exists
  std::optional<bool> dark = override_;
  if (!dark && painter_.systemPrefersDark) dark = painter_.systemPrefersDark();
  if (!dark) return;  // unreadable system choice: leave the title bar as it is
  if (painter_.paint) painter_.paint(window, *dark);
}

TitleBarTheme::Painter TitleBarTheme::nativePainter() {
#ifdef _WIN32
  return Painter{
      []() -> std::optional<bool> {
        DWORD value = 0;
        DWORD size = sizeof(value);
        if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                         L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
          return std::nullopt;
        }
        return value == 0;
      },
      [](QWidget* window, bool dark) {
        const BOOL value = dark ? TRUE : FALSE;
        constexpr DWORD kImmersiveDarkMode = 20;
        DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kImmersiveDarkMode, &value, sizeof(value));
      }};
#else
  // The window manager draws the title bar on Linux; there is nothing to set.
  return Painter{[]() -> std::optional<bool> { return std::nullopt; }, [](QWidget*, bool) {}};
#endif
}

}  // namespace zandel
