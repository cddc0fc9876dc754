/*
 * Turns the platform's answer about animations into a reduced-motion flag and signals its changes.
 * `refresh` starts a coroutine that asks the platform and ends in `setValue`, which stays silent
 * when the value is the same.
 */
#include "shell/reduced_motion.h"

#include <QGuiApplication>
#include <QPointer>

#include "services/platform/platform.h"

namespace zandel {
namespace {

QCoro::Task<> askPlatform(QPointer<ReducedMotion> notifier) {
  std::optional<bool> enabled;
  try {
    auto query = Platform::instance().animationsEnabled();
    enabled = co_await query;
  } catch (...) {
    // No answer: the setting stays as it was.
  }
  // The platform reports animations on, the flag means fewer of them, so true is stored as false.
  if (notifier && enabled) notifier->setValue(!*enabled);
}

}  // namespace

ReducedMotion::ReducedMotion() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) refresh();
    });
  }
}

void ReducedMotion::refresh() {
  // A query still running is left to finish, as assigning `query_` would drop its task.
  if (overridden_ || (query_ && !query_->isReady())) return;
  // The query is kept, not detached: it belongs to this app-wide notifier.
  query_ = std::make_unique<QCoro::Task<>>(askPlatform(QPointer<ReducedMotion>(this)));
}

void ReducedMotion::setValue(bool reduced) {
  if (reduced == value_) return;
  value_ = reduced;
  emit changed(reduced);
}

ReducedMotion& reducedMotion() {
  static ReducedMotion* notifier = [] {
    auto* created = new ReducedMotion();
    created->refresh();
    return created;
  }();
  return *notifier;
}

void setReducedMotionForTesting(std::optional<bool> reduced) {
  ReducedMotion& notifier = reducedMotion();
  notifier.overridden_ = reduced.has_value();
  notifier.setValue(reduced.value_or(false));
  // `overridden_` is already cleared above, or this call would return at once; the value is false
  // until the platform answers.
  if (!reduced) notifier.refresh();
}

}  // namespace zandel
