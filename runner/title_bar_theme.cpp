/*
 * Holds the dark or light override set over the channel and paints the main window's title bar
 * from it. A call passes from the hub to handle, which lets the rule decide, stores the override
 * and paints through apply; the event filter ends in the same apply. The object must outlive its
 * use by the hub, whose handler captures it.
 */
#include "title_bar_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "rules/title_bar_rule.h"

#ifdef _WIN32
#include "win32/win32_host.h"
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
  // Watching starts with the first call because install may run before the application object
  // exists; until then no event causes a repaint.
  if (!watching_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    watching_ = true;
  }
  const runner::TitleBarCall call =
      runner::decideTitleBarCall(method.toStdString(), {arguments.isBool(), arguments.isBool() && arguments.toBool()});
  // An unknown method leaves here with the override untouched. As this is a coroutine, the
  // exception reaches whoever awaits the task.
  if (!call.implemented) throw ChannelNotImplemented(method);
  setOverride(call.override);
  co_return ChannelValue();
}

bool TitleBarTheme::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees events of the whole application, so show and handle events are narrowed to the
  // root view by name, while a ThemeChange on any object repaints.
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
  // With an override set the system's choice is not even read.
  const std::optional<bool> dark = runner::titleBarDark(
      override_, override_ || !painter_.appsUseLightTheme ? std::nullopt : painter_.appsUseLightTheme());
  if (!dark) return;  // unreadable system choice: leave the title bar as it is
  if (painter_.paint) painter_.paint(window, *dark);
}

TitleBarTheme::Painter TitleBarTheme::nativePainter() {
#ifdef _WIN32
  return Painter{[] { return runner::win32::appsUseLightTheme(); },
                 [](QWidget* window, bool dark) {
                   runner::win32::setImmersiveDarkMode(reinterpret_cast<void*>(window->winId()), dark);
                 }};
#else
  // The window manager draws the title bar on Linux: the override is kept and
  // answered, and there is nothing to paint.
  return Painter{[]() -> std::optional<unsigned long> { return std::nullopt; }, [](QWidget*, bool) {}};
#endif
}

}  // namespace zandel
