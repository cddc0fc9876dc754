/*
 * Window events and Qt's application state both feed one small set of flags. The first close
 * request is held back while a detached task writes the clean-shutdown marker; a second close,
 * posted by that task, then passes because exitApproved_ is set. Suspending and resuming remove
 * and rewrite the session marker. Both sources report going out of sight through hidden(), whose
 * flag folds overlapping reports into one callback until shown() clears it.
 */
#include "lifecycle_listener.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>

#include "services/core/async.h"
#include "services/diagnostics/session_breadcrumb.h"

namespace zandel {

LifecycleListener::LifecycleListener(QWidget* window, std::function<void()> onHidden, QObject* parent)
    : QObject(parent), window_(window), onHidden_(std::move(onHidden)) {
  if (window) window->installEventFilter(this);
  // The cast gives null when there is no GUI application object; the listener then works from
  // window events alone.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, &LifecycleListener::onApplicationStateChanged);
  }
}

bool LifecycleListener::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Close: {
      if (exitApproved_) break;
      // The window stays until the clean shutdown is on disk; then it closes
      // for real. The exit is never refused.
      event->ignore();
      // A repeated close is swallowed as well, so one marker task at a time is running.
      if (exitPending_) return true;
      exitPending_ = true;
      QPointer<LifecycleListener> self(this);
      spawnDetached(
          [](QPointer<LifecycleListener> self) -> QCoro::Task<> {
            co_await SessionBreadcrumb::instance().markCleanShutdown();
            if (!self) co_return;
            self->exitApproved_ = true;
            self->exitPending_ = false;
            emit self->exitApproved();
            // The zero timer closes the window from the event loop, and with the window as its
            // context it is dropped if the window is destroyed first.
            if (self->window_) QTimer::singleShot(0, self->window_.data(), &QWidget::close);
          }(self),
          QStringLiteral("exit_request"));
      return true;
    }
    case QEvent::WindowStateChange:
      if (window_->isMinimized()) {
        hidden();
      } else {
        shown();
      }
      break;
    case QEvent::Hide:
      // The hide that follows an approved close is the exit itself, so it does not run the
      // callback.
      if (!exitApproved_) hidden();
      break;
    case QEvent::Show:
      shown();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void LifecycleListener::onApplicationStateChanged(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationSuspended:
      if (suspended_) return;
      suspended_ = true;
      spawnDetached(SessionBreadcrumb::instance().markCleanShutdown(), QStringLiteral("lifecycle_paused"));
      return;
    case Qt::ApplicationHidden:
      hidden();
      return;
    case Qt::ApplicationInactive:
    case Qt::ApplicationActive:
      if (suspended_) {
        suspended_ = false;
        // The pause removed the marker: write it again with the same phase.
        auto& breadcrumb = SessionBreadcrumb::instance();
        spawnDetached(breadcrumb.setPhase(breadcrumb.phase()), QStringLiteral("lifecycle_restarted"));
      }
      if (state == Qt::ApplicationActive) shown();
      return;
  }
}

void LifecycleListener::hidden() {
  if (hidden_) return;
  hidden_ = true;
  if (onHidden_) onHidden_();
}

void LifecycleListener::shown() { hidden_ = false; }

}  // namespace zandel
