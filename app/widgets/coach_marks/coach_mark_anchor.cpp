#include "widgets/coach_marks/coach_mark_anchor.h"

#include <QEvent>
#include <QTimer>

#include "widgets/coach_marks/coach_mark_manager.h"

namespace zandel {

CoachMarkAnchor::CoachMarkAnchor(CoachMarkId id, QWidget* target) : QObject(target), id_(id), target_(target) {
  setObjectName(QStringLiteral("coachMark.anchor.") + coachMarkName(id));
  target->installEventFilter(this);
  if (target->isVisible()) scheduleRegistration();
}

void CoachMarkAnchor::watchAncestors() {
  // A control scrolled into sight moves with its row or page, not by itself.
  for (QWidget* w = target_ ? target_->parentWidget() : nullptr; w && !w->isWindow(); w = w->parentWidget()) {
    if (watched_.contains(w)) continue;
    w->installEventFilter(this);
    watched_.append(w);
  }
}

CoachMarkAnchor::~CoachMarkAnchor() {
  if (registered_) CoachMarkManager::instance().unregisterCandidate(id_, this);
}

void CoachMarkAnchor::scheduleRegistration() {
  if (scheduled_) return;
  scheduled_ = true;
  // After the frame that shows the control, as its place is then known.
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    if (!target_ || !target_->isVisible()) return;
    if (!registered_) {
      registered_ = true;
      watchAncestors();
      CoachMarkManager::instance().registerCandidate(id_, this);
    } else {
      CoachMarkManager::instance().retryPending();
    }
  });
}

bool CoachMarkAnchor::eventFilter(QObject* watched, QEvent* event) {
  // Shown again (its page came back on top): look again for a mark to show.
  if (watched == target_ && event->type() == QEvent::Show) scheduleRegistration();
  // Moved, maybe into sight: look again while no mark shows and this one
  // may still show.
  if (event->type() == QEvent::Move && registered_ && !CoachMarkManager::instance().current() &&
      CoachMarkController::instance().loaded() && !CoachMarkController::instance().isSeen(id_)) {
    scheduleRegistration();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zandel
