// The application's lifecycle as Qt reports it, mapped to the session marker
// and usage counting: closing the window asks to exit (the clean shutdown is
// marked first, then the window closes), a suspended application is paused, a
// minimised window or hidden application is hidden, and a suspended
// application that comes back is restarted.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zandel {

class LifecycleListener : public QObject {
  Q_OBJECT

 public:
  // `onHidden` runs once each time the application goes out of sight.
  LifecycleListener(QWidget* window, std::function<void()> onHidden, QObject* parent = nullptr);

  // Qt's application state, as QGuiApplication::applicationStateChanged reports it.
  void onApplicationStateChanged(Qt::ApplicationState state);

 signals:
  // The exit request was answered: the window may close.
  void exitApproved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hidden();
  void shown();

  QPointer<QWidget> window_;
  std::function<void()> onHidden_;
  bool exitApproved_ = false;
  bool exitPending_ = false;
  bool suspended_ = false;
  bool hidden_ = false;
};

}  // namespace zandel
