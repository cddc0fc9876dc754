// The runner's side of the `zandel/window_theme` channel: the application
// says whether the title bar is dark, light or follows the system, and the
// runner paints the main window's title bar accordingly.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

#include "services/platform/method_channel.h"

class QWidget;

namespace zandel {

class TitleBarTheme : public QObject {
 public:
  // How a title bar is painted; the Windows implementation reads the
  // registry and sets the window manager's dark-mode attribute.
  struct Painter {
    // The system's AppsUseLightTheme (0 = dark); nothing when it cannot be read.
    std::function<std::optional<unsigned long>()> appsUseLightTheme;
    std::function<void(QWidget* window, bool dark)> paint;
  };

  static constexpr const char* kChannel = "zandel/window_theme";

  explicit TitleBarTheme(Painter painter, std::function<QWidget*()> mainWindow);

  // Registers the channel handler on the hub.
  void install();
  QCoro::Task<ChannelValue> handle(QString method, ChannelValue arguments);

  std::optional<bool> override() const { return override_; }
  // Paints the main window's title bar (also after the system's colours change).
  void apply();

  // The painter for the platform the program runs on.
  static Painter nativePainter();

 protected:
  // Paints again when the main window gets its native handle and when the
  // system's colours change (an override still wins).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setOverride(std::optional<bool> dark);

  Painter painter_;
  std::function<QWidget*()> mainWindow_;
  std::optional<bool> override_;
  bool watching_ = false;
};

}  // namespace zandel
