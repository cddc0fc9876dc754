/*
 * Shows one coach mark at a time over the window of the control it explains. Anchors register as
 * candidates, and retryPending shows the first unseen mark, in fixed order, whose control is on
 * the top page and wholly in sight. The overlay dims the window around a hole that follows the
 * control. Its gotIt and targetLost signals lead to dismiss, which marks the mark as seen;
 * targetHidden only takes the overlay down until a control is in sight again. current_,
 * currentAnchor_ and overlay_ describe the same mark and are cleared together.
 */
#include "widgets/coach_marks/coach_mark_manager.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "shell/app_navigator.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/coach_marks/coach_mark_placement.h"
#include "widgets/desktop_input_rules.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/accessible_role.h"
#include "zandel_ui_kit/focus_ring.h"

namespace zandel {
namespace {

// The callout: a raised card in the inverse-surface colour.
class CoachMarkCallout : public QWidget {
 public:
  CoachMarkCallout(const CoachMarkCopy& copy, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("coachMark.callout"));
    // Read as a small dialog: its title, its message, its button.
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(copy.title);
    setAccessibleDescription(copy.message);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(6);
    auto* title = new QLabel(copy.title, this);
    title->setObjectName(QStringLiteral("coachMark.title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setWordWrap(true);
    auto* message = new QLabel(copy.message, this);
    message->setObjectName(QStringLiteral("coachMark.message"));
    QFont messageFont = message->font();
    messageFont.setPixelSize(12);
    message->setFont(messageFont);
    message->setWordWrap(true);
    // The card is painted in the inverse surface colour, so the window's usual text colour would
    // not suit it.
    for (QLabel* label : {title, message}) setThemedColor(label, QPalette::WindowText, &ColorScheme::onInverseSurface);
    column->addWidget(title);
    column->addWidget(message);
    button_ = new QPushButton(AppLocalizationsX::l10n().commonGotIt(), this);
    button_->setObjectName(QStringLiteral("coachMark.gotIt"));
    button_->setCursor(Qt::PointingHandCursor);
    FocusRing::setOnInverseSurface(button_);
    setThemedStyleSheet(button_, [](const ColorScheme& scheme) {
      return QStringLiteral(
                 "QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                 " min-height: 32px; padding: 0px 18px; font-weight: 600; }")
          .arg(cssColor(scheme.inversePrimary), cssColor(scheme.inverseSurface));
    });
    column->addWidget(button_, 0, Qt::AlignRight);
  }
  QPushButton* button() const { return button_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(schemeColor(colorSchemeOf(this).inverseSurface));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
  }

 private:
  QPushButton* button_;
};

}  // namespace

// --- CoachMarkOverlay -------------------------------------------------------

CoachMarkOverlay::CoachMarkOverlay(QWidget* target, const CoachMarkCopy& copy, QWidget* window)
    : QWidget(window), target_(target), focusBefore_(QApplication::focusWidget()) {
  setObjectName(QStringLiteral("coachMark.overlay"));
  setAttribute(Qt::WA_NoMousePropagation);
  DesktopInputRules::setFocusTrap(this);
  auto* callout = new CoachMarkCallout(copy, this);
  callout_ = callout;
  button_ = callout->button();
  connect(callout->button(), &QPushButton::clicked, this, &CoachMarkOverlay::gotIt);
  // Nothing under the scrim takes the keyboard while the mark shows.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus moving to another window, or to nothing, is left alone. The visibility test lets
    // giveFocusBack hand the focus out while the overlay is being hidden.
    if (now && now != this && !isAncestorOf(now) && now->window() == this->window() && isVisible()) {
      button_->setFocus();
    }
  });
  watchAncestors();
  setGeometry(window->rect());
  raise();
  show();
  // The widget that had the focus was noted in the initialiser list, so the button may take it
  // now.
  button_->setFocus(Qt::OtherFocusReason);
  follow();
}

// Once this destructor is done, the base class can no longer reach the hideEvent override, so a
// direct delete needs its own call.
CoachMarkOverlay::~CoachMarkOverlay() { giveFocusBack(); }

void CoachMarkOverlay::hideEvent(QHideEvent* event) {
  // Before the focus would move on by itself.
  giveFocusBack();
  QWidget::hideEvent(event);
}

void CoachMarkOverlay::giveFocusBack() {
  QWidget* focus = QApplication::focusWidget();
  // Focus that already lies elsewhere is not touched, so a second call, on deletion after hiding,
  // does nothing.
  if (!focus || !isAncestorOf(focus)) return;
  // The earlier widget may have been hidden or disabled meanwhile; then the focus is just cleared
  // from the overlay.
  if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled()) {
    focusBefore_->setFocus(Qt::OtherFocusReason);
  } else {
    focus->clearFocus();
  }
}

void CoachMarkOverlay::watchAncestors() {
  // Starts at the control itself and includes the window, as a change to any of them can move the
  // control or alter how much of it shows.
  for (QWidget* w = target_; w; w = w->parentWidget()) {
    w->installEventFilter(this);
    watched_.append(w);
  }
}

bool CoachMarkOverlay::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::LayoutRequest:
      // The filter runs before the widget handles the event, and one layout change sends many of
      // them. Waiting for the next pass reads settled positions, once.
      scheduleFollow();
      break;
    default:
      break;
  }
  return false;
}

void CoachMarkOverlay::scheduleFollow() {
  if (followScheduled_) return;
  followScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the call, so an event that follow itself causes can schedule another pass.
    followScheduled_ = false;
    follow();
  });
}

void CoachMarkOverlay::follow() {
  QWidget* window = parentWidget();
  if (window && geometry() != window->rect()) setGeometry(window->rect());
  // Repeated on each pass, as a sibling added or raised since would cover the mark.
  raise();
  if (!target_ || !target_->isVisible() || target_->width() <= 0 || target_->height() <= 0) {
    // The control has no place on screen any more: the mark is done.
    hole_ = QRectF();
    update();
    emit targetLost();
    return;
  }
  const QRect area = shownArea(target_);
  const QRectF rect(target_->mapTo(window, QPoint(0, 0)), QSizeF(target_->size()));
  // A mark starts only on a control wholly in sight, but stays while any part of it shows, so a
  // small scroll does not take it away.
  if (!area.intersects(rect.toRect())) {
    // Scrolled out of sight: no hole over whatever lies there now.
    hole_ = QRectF();
    update();
    // The manager's slot hides this overlay and only queues its deletion, so the object still
    // exists when the emit returns.
    emit targetHidden();
    return;
  }
  // Cut to the view the control shows in, so the ring never lies over a bar
  // beside it.
  const QRectF hole =
      rect.adjusted(-kCoachMarkHoleGrowth, -kCoachMarkHoleGrowth, kCoachMarkHoleGrowth, kCoachMarkHoleGrowth)
          .intersected(QRectF(area));
  // The labels wrap, so the width must be known before the height can be asked for.
  const qreal width = coachMarkCalloutWidth(this->width());
  const qreal height = callout_->layout()->hasHeightForWidth() ? callout_->layout()->heightForWidth(int(width))
                                                               : callout_->sizeHint().height();
  callout_->setGeometry(coachMarkCalloutRect(size(), hole, height).toRect());
  // Tested after the callout is placed: a window resize can move the callout while the hole stays
  // as it was.
  if (hole == hole_) return;
  hole_ = hole;
  update();
}

void CoachMarkOverlay::paintEvent(QPaintEvent*) {
  // Without a hole there is no scrim either, so the window is not dimmed for a control that cannot
  // be seen.
  if (hole_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath rounded;
  rounded.addRoundedRect(hole_, kCoachMarkHoleRadius, kCoachMarkHoleRadius);
  QPainterPath scrim;
  scrim.addRect(rect());
  scrim.addPath(rounded);
  // Points in the hole lie inside both shapes, an even count, and are left unfilled.
  scrim.setFillRule(Qt::OddEvenFill);
  const ColorScheme& scheme = colorSchemeOf(this);
  painter.fillPath(scrim, schemeColor(scheme.scrim, kCoachMarkScrimAlpha / 255.0));
  painter.strokePath(rounded, QPen(schemeColor(scheme.onPhoto), 2));
}

void CoachMarkOverlay::keyPressEvent(QKeyEvent* event) {
  // Keys the focused button does not handle arrive here through its parents.
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A key held down since before the mark appeared repeats; it is swallowed but does not
      // dismiss the mark.
      if (!event->isAutoRepeat()) emit gotIt();
      event->accept();
      return;
    default:
      // No key reaches the page under the scrim.
      event->accept();
  }
}

// Every click on the scrim, the hole included, stops here.
void CoachMarkOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CoachMarkOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void CoachMarkOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void CoachMarkOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

// --- CoachMarkManager -------------------------------------------------------

namespace {
CoachMarkManager* managerInstance = nullptr;
}

CoachMarkManager& CoachMarkManager::instance() {
  // Made on first use without a lock, so calls belong on the UI thread.
  if (!managerInstance) managerInstance = new CoachMarkManager;
  return *managerInstance;
}

void CoachMarkManager::resetForTesting() {
  // The overlay is a child of the window, not of the manager, and would outlive it.
  if (managerInstance && managerInstance->overlay_) delete managerInstance->overlay_;
  delete managerInstance;
  managerInstance = nullptr;
}

bool isOnTopPage(const QWidget* widget) {
  if (!widget || !widget->isVisible()) return false;
  AppNavigator* navigator = AppNavigator::of(widget);
  // Recurses outwards: the navigator is itself a widget on a page of the outer one, until no outer
  // navigator is found. A control outside any navigator is never on top, so its mark does not
  // show.
  if (!navigator) return false;
  // The page must be on top of its own stack, and that stack's own page (if
  // the navigator is nested in one) on top of its stack, under no modal.
  return navigator->isOnTop(navigator->pageOf(widget)) && (!AppNavigator::of(navigator) || isOnTopPage(navigator));
}

// Cuts the window by each ancestor in turn. In an 800 by 600 window with a view 400 high at y =
// 100, the area covers y from 100 to 499. A control 40 high at y = 480 then meets the area but is
// not wholly in sight.
QRect shownArea(const QWidget* widget) {
  const QWidget* window = widget->window();
  QRect area = window->rect();
  for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
    area &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
  }
  return area;
}

bool isWhollyInSight(const QWidget* widget) {
  if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) return false;
  const QRect rect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  return shownArea(widget).contains(rect);
}

CoachMarkAnchor* CoachMarkManager::anchorOf(CoachMarkId id) const {
  // Several controls may carry the same mark; the earliest registered one that qualifies is used.
  // Anchors or controls already destroyed are skipped.
  for (const auto& [candidate, anchor] : candidates_) {
    if (candidate != id || !anchor || !anchor->target()) continue;
    if (isOnTopPage(anchor->target()) && isWhollyInSight(anchor->target())) return anchor;
  }
  return nullptr;
}

void CoachMarkManager::registerCandidate(CoachMarkId id, CoachMarkAnchor* anchor) {
  // Every control that carries the mark is kept: the first one in sight
  // shows it.
  candidates_.append({id, anchor});
  // Deferred so that anchors registered in the same pass are in the list too, and the order of the
  // marks decides rather than the order of registration.
  QTimer::singleShot(0, this, [this] { retryPending(); });
}

// Anchors call this from their destructor, so the pointer is only compared here and nothing is
// called on it.
void CoachMarkManager::unregisterCandidate(CoachMarkId id, CoachMarkAnchor* anchor) {
  candidates_.removeIf(
      [&](const auto& entry) { return (entry.first == id && entry.second == anchor) || entry.second.isNull(); });
  if (current_ == id && (currentAnchor_ == anchor || currentAnchor_.isNull())) {
    dismissOverlay();  // not seen: it shows again next time
    // The control may be in the middle of its destruction; the search for a successor waits until
    // that is over.
    QTimer::singleShot(0, this, [this] { retryPending(); });
  }
}

void CoachMarkManager::retryPending() {
  if (current_) return;
  const CoachMarkController& controller = CoachMarkController::instance();
  // Before the seen state is loaded, a mark seen in an earlier session could not be told from a
  // new one.
  if (!controller.loaded()) return;
  for (CoachMarkId id : kCoachMarkIds) {
    if (controller.isSeen(id)) continue;
    if (CoachMarkAnchor* candidate = anchorOf(id)) {
      show(id, candidate);
      return;
    }
  }
}

void CoachMarkManager::show(CoachMarkId id, CoachMarkAnchor* anchor) {
  // Set before the overlay is built: its constructor shows it and moves the focus, and a
  // retryPending call in that time must find a mark in place.
  current_ = id;
  currentAnchor_ = anchor;
  const CoachMarkCopy copy = coachMarkCopyFor(AppLocalizationsX::l10n()).value(id);
  QWidget* window = anchor->target()->window();
  overlay_ = new CoachMarkOverlay(anchor->target(), copy, window);
  // dismiss is a coroutine and a slot cannot await it, so it runs detached. The id is captured to
  // let a late signal be told from the current mark.
  connect(overlay_, &CoachMarkOverlay::gotIt, this, [this, id] { spawnDetached(dismiss(id), "coach_mark_dismiss"); });
  connect(overlay_, &CoachMarkOverlay::targetLost, this,
          [this, id] { spawnDetached(dismiss(id), "coach_mark_dismiss"); });
  // Out of sight, the mark waits for its control (or another one of its
  // kind) to be in sight again.
  connect(overlay_, &CoachMarkOverlay::targetHidden, this, [this, id] {
    if (current_ != id) return;
    // Not marked as seen, so the retry may choose this same mark again.
    dismissOverlay();
    QTimer::singleShot(0, this, [this] { retryPending(); });
  });
}

void CoachMarkManager::dismissOverlay() {
  if (overlay_) {
    // Hiding gives the focus back at once. Deletion waits, as this often runs inside a signal the
    // overlay itself is emitting.
    overlay_->hide();
    overlay_->deleteLater();
  }
  overlay_.clear();
  current_.reset();
  currentAnchor_.clear();
}

QCoro::Task<> CoachMarkManager::dismiss(CoachMarkId id) {
  // A second click or a late signal finds the mark already gone and changes nothing.
  if (current_ != id) co_return;
  // Taken down before the wait, so the screen does not depend on how long storing takes.
  dismissOverlay();
  co_await CoachMarkController::instance().markSeen(id);
  // A seen mark needs no candidates; their anchors find nothing to remove when they unregister
  // later.
  candidates_.removeIf([id](const auto& entry) { return entry.first == id; });
  // Leads straight on to the next unseen mark, so the tour continues without another event.
  retryPending();
}

}  // namespace zandel
