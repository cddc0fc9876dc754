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
      CoachMarkManager::instance().registerCandidate(id_, this);
    } else {
      CoachMarkManager::instance().retryPending();
    }
  });
}

bool CoachMarkAnchor::eventFilter(QObject* watched, QEvent* event) {
  // Shown again (its page came back on top): look again for a mark to show.
  if (watched == target_ && event->type() == QEvent::Show) scheduleRegistration();
  return QObject::eventFilter(watched, event);
}

}  // namespace zandel
