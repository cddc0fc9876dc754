// The on-screen side of the coach marks: of the marks whose controls are on
// the page on top, it shows the first unseen one in priority order, one at a
// time, as an overlay that dims the window except around the control.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "services/settings/coach_marks.h"

class QLabel;
class QPushButton;

namespace zandel {

class CoachMarkAnchor;

// A raised child of the window that swallows every click and paints the
// scrim with a rounded hole around the target, and the callout beside it.
// It follows the target through event filters on it and its ancestors.
// While shown it keeps the keyboard: its button has the focus, Tab goes
// round the callout only, Esc and Enter close it like its button; the focus
// goes back where it was when it closes.
class CoachMarkOverlay : public QWidget {
  Q_OBJECT

 public:
  CoachMarkOverlay(QWidget* target, const CoachMarkCopy& copy, QWidget* window);
  ~CoachMarkOverlay() override;

  // The hole: the target's rectangle in the overlay, grown by 6 and cut to
  // the area the target shows in (a scroll area's view); empty when the
  // target has no place on screen.
  QRectF hole() const { return hole_; }
  QWidget* callout() const { return callout_; }

 signals:
  void gotIt();
  // The control has no place on screen any more.
  void targetLost();
  // The control is there but scrolled out of sight.
  void targetHidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void watchAncestors();
  void scheduleFollow();
  void follow();
  void giveFocusBack();

  QPointer<QWidget> target_;
  QList<QPointer<QWidget>> watched_;
  QPointer<QWidget> focusBefore_;
  QRectF hole_;
  QWidget* callout_;
  QWidget* button_;
  bool followScheduled_ = false;
};

class CoachMarkManager : public QObject {
  Q_OBJECT

 public:
  static CoachMarkManager& instance();

  void registerCandidate(CoachMarkId id, CoachMarkAnchor* anchor);
  void unregisterCandidate(CoachMarkId id, CoachMarkAnchor* anchor);
  // Shows the first unseen mark, in priority order, whose control is on the
  // page on top and in sight (of the controls that carry a mark, the first
  // one in sight stands for it); nothing while one shows. Called again when
  // a page comes back on top, a control moves, or the seen marks were reset.
  void retryPending();

  std::optional<CoachMarkId> current() const { return current_; }
  CoachMarkOverlay* overlay() const { return overlay_; }

  static void resetForTesting();

 private:
  CoachMarkManager() = default;
  void show(CoachMarkId id, CoachMarkAnchor* anchor);
  void dismissOverlay();
  QCoro::Task<> dismiss(CoachMarkId id);
  CoachMarkAnchor* anchorOf(CoachMarkId id) const;

  QList<QPair<CoachMarkId, QPointer<CoachMarkAnchor>>> candidates_;  // in registration order
  std::optional<CoachMarkId> current_;
  QPointer<CoachMarkAnchor> currentAnchor_;
  QPointer<CoachMarkOverlay> overlay_;
};

// Whether `widget` is on the page on top of its navigator, under no modal
// window; a widget outside any navigator page is not.
bool isOnTopPage(const QWidget* widget);

// The part of the window `widget` may show in: the intersection of its
// ancestors' rectangles (a scroll area's view cuts it), in window coordinates.
QRect shownArea(const QWidget* widget);
// Whether the whole of `widget` is in sight.
bool isWhollyInSight(const QWidget* widget);

}  // namespace zandel
