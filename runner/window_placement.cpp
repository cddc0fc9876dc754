/*
 * Applies the geometry rules to a real window. Monitor facts in physical pixels go into the rules,
 * the results are set on the widget in logical pixels, and only then is it shown and brought
 * forward. Without facts the window is shown at whatever size it has.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#ifdef _WIN32
#include "win32/win32_host.h"
#endif

namespace zandel::runner {

std::optional<MonitorFacts> primaryMonitorFacts() {
#ifdef _WIN32
  if (const auto facts = win32::primaryMonitor()) return MonitorFacts{facts->workWidth, facts->workHeight, facts->dpi};
#endif
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  const qreal ratio = screen->devicePixelRatio();
  const QRect area = screen->availableGeometry();
  // At a ratio of 1.25 an area of 1536 x 824 becomes 1920 x 1030 at 120 DPI; the 0.5 rounds to the
  // nearest DPI.
  return MonitorFacts{static_cast<int>(area.width() * ratio), static_cast<int>(area.height() * ratio),
                      static_cast<unsigned>(96 * ratio + 0.5)};
}

void presentRootWindow(QWidget* window) {
  if (const auto facts = primaryMonitorFacts()) {
    const LogicalRect rect = initialWindowGeometry(facts->workWidth, facts->workHeight, facts->dpi);
    // The minimum never exceeds the work area; Qt sizes in logical pixels.
    const PixelSize minimum = minimumTrackSize(facts->dpi, PixelSize{facts->workWidth, facts->workHeight});
    const double scale = scaleForDpi(facts->dpi);
    window->setMinimumSize(static_cast<int>(minimum.width / scale), static_cast<int>(minimum.height / scale));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The rules count from (0, 0), so the screen's own corner is added.
    const QPoint corner = screen ? screen->geometry().topLeft() : QPoint();
    window->setGeometry(corner.x() + rect.x, corner.y() + rect.y, rect.width, rect.height);
  }
  window->show();
#ifdef _WIN32
  win32::bringToForeground(reinterpret_cast<void*>(window->winId()));
#else
  window->raise();
  window->activateWindow();
#endif
}

}  // namespace zandel::runner
