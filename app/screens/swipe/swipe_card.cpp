/*
 * Shows one photo as a card that can be dragged aside to decide on it, or zoomed and panned. Mouse
 * and native pinch input both pass through beginGesture(), updateGesture() and endGesture(); a
 * finished swipe goes to act(), which springs the card back or flies it out and reports through
 * the callbacks. Drags and animations alike move the card through setDragOffset(), which swaps the
 * live face for a painted grab while it is off centre. The wheel and double-click bypass the
 * gesture steps and call zoomTo().
 */
#include "screens/swipe/swipe_card.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "screens/swipe/swipe_chrome.h"
#include "screens/swipe/swipe_photo_view.h"
#include "screens/swipe/swipe_widgets.h"
#include "services/core/async.h"
#include "services/platform/haptics.h"
#include "utils/formatters.h"
#include "widgets/widget_colors.h"

namespace zandel {
namespace {

constexpr double kCornerRadius = 20;
constexpr double kVelocityWindowMs = 100;

}  // namespace

// Drops samples more than 100 ms older than the new one. With samples at 0, 50 and 120 ms, the
// first goes and the other two stay.
void PointerVelocity::add(qint64 timestampMs, QPointF position) {
  samples_.push_back({timestampMs, position});
  while (!samples_.empty() && timestampMs - samples_.front().t > kVelocityWindowMs) samples_.pop_front();
}

// Returns pixels per second, or zero with fewer than two samples. For x = 0, 5, 10 at 0, 10, 20
// ms, stx is 100 and stt is 200, so the slope is 0.5 px/ms and the result 500.
QPointF PointerVelocity::velocity() const {
  if (samples_.size() < 2) return {};
  // Least-squares slope of position over time, per axis.
  const double n = static_cast<double>(samples_.size());
  double st = 0, sx = 0, sy = 0;
  for (const Sample& s : samples_) {
    st += s.t;
    sx += s.p.x();
    sy += s.p.y();
  }
  const double mt = st / n, mx = sx / n, my = sy / n;
  double stt = 0, stx = 0, sty = 0;
  for (const Sample& s : samples_) {
    const double dt = s.t - mt;
    stt += dt * dt;
    stx += dt * (s.p.x() - mx);
    sty += dt * (s.p.y() - my);
  }
  // All samples share one timestamp, so there is no slope and the division would be by zero.
  if (stt <= 0) return {};
  return QPointF(stx / stt, sty / stt) * 1000.0;
}

SwipeCard::SwipeCard(PhotoDto photo, bool isSuggestedKeeper, std::optional<PhotoAction> decision,
                     SwipeCardCallbacks callbacks, QWidget* parent)
    : QWidget(parent),
      photo_(std::move(photo)),
      suggested_(isSuggestedKeeper),
      decision_(decision),
      callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("swipe.card"));
  setAccessibleName(QFileInfo(QString::fromStdString(photo_.path)).fileName());
  setAttribute(Qt::WA_AcceptTouchEvents);
  setMouseTracking(false);
  grabGesture(Qt::PinchGesture);

  // The face holds the real child widgets; while the card is off centre a
  // grab of it is painted through the tilt instead.
  face_ = new QWidget(this);
  photoView_ = new SwipePhotoView(photo_, face_);
  // Lets presses on the photo reach the card, which handles dragging.
  photoView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (suggested_) {
    suggestedBadge_ = new KeeperBadge(AppLocalizationsX::l10n().photoCardSuggestedKeeper(), face_);
  }
  zoomHint_ = new ProgressBadge(AppLocalizationsX::l10n().swipeReviewZoomedHintDesktop(), face_);
  zoomHint_->setObjectName(QStringLiteral("swipe.zoomHint"));
  zoomHint_->hide();
  const std::optional<QString> format = fileFormatLabel(QString::fromStdString(photo_.path));
  detailsChip_ = new DetailsChip(
      format,
      [this] {
        if (callbacks_.onOpenDetails) callbacks_.onOpenDetails();
      },
      face_);

  // A child of the card, above the face: it is not part of the grab.
  progress_ = new ProgressBadge(QString(), this);
  progress_->setObjectName(QStringLiteral("swipe.progress"));
  progress_->hide();

  animation_ = new QVariantAnimation(this);
  animation_->setEasingCurve(swipe::easeOut());
  // Animation frames take the same path as drags, so tilt, tint and face follow without extra
  // code.
  connect(animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setDragOffset(value.toPointF()); });
}

SwipeCard::~SwipeCard() = default;

// Radians, growing with the horizontal offset: 60 px gives 0.2, and the limit of 0.35 is reached
// at 105 px.
double SwipeCard::tiltRadians() const { return std::clamp(dragOffset_.x() / 300.0, -0.35, 0.35); }

// No tint when the photo is already kept, since act() would then clear the decision instead of
// making it. Otherwise it is full at kDecisionDistance.
double SwipeCard::keepTintOpacity() const {
  if (decision_ == PhotoAction::keep) return 0;
  return std::clamp(dragOffset_.x() / kDecisionDistance, 0.0, 1.0);
}

// Any existing decision hides this tint: on a kept photo act() refuses the removal, and on a
// removed one it clears the decision.
double SwipeCard::deleteTintOpacity() const {
  if (decision_) return 0;
  return std::clamp(-dragOffset_.x() / kDecisionDistance, 0.0, 1.0);
}

bool SwipeCard::isAnimating() const { return animation_->state() == QAbstractAnimation::Running; }

// act() does not store a decision itself; the owner reports the outcome here, and the next act()
// and the tints go by it.
void SwipeCard::setDecision(std::optional<PhotoAction> decision) {
  decision_ = decision;
  update();
}

void SwipeCard::setProgressText(const QString& text) {
  progress_->setText(text);
  progress_->setVisible(!text.isEmpty());
  // The badge is aligned to the right edge, so a new text width means a new position.
  layoutFace();
}

QSize SwipeCard::screenSize() const { return window() ? window()->size() : size(); }

// How far the photo may be moved from the centre on either axis. A shorter window side of 800 at
// scale 2.5 allows 600; scale 1 allows none.
double SwipeCard::panLimit(double scale) const {
  const QSize screen = screenSize();
  return std::min(screen.width(), screen.height()) * (scale - 1) / 2;
}

void SwipeCard::setDragOffset(QPointF offset) {
  const bool wasAtRest = dragOffset_.isNull();
  dragOffset_ = offset;
  // The face is grabbed once on leaving rest, before syncFace() hides it, and that picture is
  // reused until the card is back at zero.
  if (wasAtRest && !offset.isNull()) faceGrab_ = face_->grab();
  syncFace();
  update();
}

void SwipeCard::syncFace() {
  // Real widgets at rest; a painted grab while moved or tilted.
  face_->setVisible(dragOffset_.isNull());
}

void SwipeCard::applyZoom(double scale, QPointF pan) {
  scale_ = scale;
  pan_ = pan;
  photoView_->setZoom(scale_, pan_);
  zoomHint_->setVisible(scale_ > 1);
  layoutFace();
}

// Takes over from a running animation where it stands, since the offset is kept. Raising the
// generation makes the pending completion from animateTo() fail its check. On a zoomed card even
// one pointer pans instead of swiping.
void SwipeCard::beginGesture(int pointers) {
  animation_->stop();
  flyingOut_.reset();
  ++animationGeneration_;
  hapticFired_ = false;
  zooming_ = pointers >= 2 || scale_ > 1;
  scaleAtStart_ = scale_;
}

// The delta is the step since the last call, but gestureScale is the total since the start, so it
// multiplies scaleAtStart_ and not the current scale.
void SwipeCard::updateGesture(QPointF delta, double gestureScale, int pointers) {
  // Once a second pointer joins, the rest of the gesture stays a zoom and cannot end in a
  // decision.
  if (pointers > 1) zooming_ = true;
  if (zooming_) {
    const double s = std::clamp(scaleAtStart_ * gestureScale, 1.0, kMaxScale);
    const double limit = panLimit(s);
    const QPointF moved = pan_ + delta;
    setDragOffset({});
    applyZoom(s, QPointF(std::clamp(moved.x(), -limit, limit), std::clamp(moved.y(), -limit, limit)));
    return;
  }
  setDragOffset(dragOffset_ + delta);
  // Fires once per gesture, even if the card crosses the distance again.
  if (!hapticFired_ && std::abs(dragOffset_.x()) > kDecisionDistance) {
    Haptics::instance().lightImpact();
    hapticFired_ = true;
  }
}

void SwipeCard::endGesture(QPointF velocity) {
  if (zooming_) {
    // Snaps a barely zoomed photo back to 1; otherwise the next drag would pan it rather than
    // swipe.
    if (scale_ <= 1.05) applyZoom(1, {});
    return;
  }
  const double dx = dragOffset_.x();
  const double vx = velocity.x();
  const double vy = velocity.y();
  // A fling must be fast, mainly horizontal, past a minimum distance and in the direction of the
  // offset. A card dragged right and flicked back left is not a fling, so short of
  // kDecisionDistance it springs back.
  const bool fling = std::abs(vx) >= kFlingSpeed && std::abs(vx) > std::abs(vy) && std::abs(dx) >= kFlingMinDistance &&
                     ((dx > 0) == (vx > 0));
  if (dx > kDecisionDistance || (fling && dx > 0)) {
    act(PhotoAction::keep);
  } else if (dx < -kDecisionDistance || (fling && dx < 0)) {
    act(PhotoAction::remove);
  } else {
    springBack();
  }
}

void SwipeCard::act(PhotoAction action) {
  // A press that repeats the running fly-out lets it finish: restarting it
  // would let quick presses hold the card on screen for ever.
  if (flyingOut_ == action && isAnimating()) return;
  // Repeating the current decision withdraws it.
  if (decision_ == action) {
    springBack();
    if (callbacks_.onClear) spawnDetached(callbacks_.onClear(action), QStringLiteral("swipe_clear"));
    return;
  }
  // A kept photo can't go straight to removal: the keep has to be cleared first. The reverse, from
  // removal to keep, passes through to finish().
  if (action == PhotoAction::remove && decision_ == PhotoAction::keep) {
    springBack();
    if (callbacks_.onKeepBlocked) callbacks_.onKeepBlocked();
    return;
  }
  finish(action);
}

// Aims 1.2 window widths to the side, 1200 px for a window of 1000, and keeps the height at which
// the card was let go. onDecide runs when the flight ends, so a gesture that catches the card
// before then cancels the decision.
void SwipeCard::finish(PhotoAction action) {
  const double width = screenSize().width() * 1.2;
  const QPointF target(action == PhotoAction::keep ? width : -width, dragOffset_.y());
  QPointer<SwipeCard> self(this);
  animateTo(target, kFlyOutMs, [self, action] {
    if (self) self->flyingOut_.reset();
    if (self && self->callbacks_.onDecide) {
      spawnDetached(self->callbacks_.onDecide(action), QStringLiteral("swipe_decide"));
    }
  });
  // Set after animateTo(), which resets it.
  flyingOut_ = action;
}

void SwipeCard::springBack() { animateTo({}, kSpringBackMs); }

void SwipeCard::animateTo(QPointF target, int durationMs, std::function<void()> done) {
  // A new animation cancels the running one with its pending completion.
  animation_->stop();
  flyingOut_.reset();
  // The handler keeps its own number and does nothing once a newer animation or gesture has raised
  // the counter.
  const quint64 generation = ++animationGeneration_;
  animation_->setStartValue(dragOffset_);
  animation_->setEndValue(target);
  animation_->setDuration(durationMs);
  // Without this, the handlers of earlier animations would pile up on the shared animation object.
  disconnect(animation_, &QAbstractAnimation::finished, this, nullptr);
  connect(animation_, &QAbstractAnimation::finished, this, [this, generation, done = std::move(done)] {
    if (generation != animationGeneration_) return;
    if (done) done();
  });
  animation_->start();
}

void SwipeCard::zoomTo(QPointF focal, double target) {
  if (size().isEmpty()) return;
  const double s = std::clamp(target, 1.0, kMaxScale);
  if (s > 1.05) {
    const QPointF f = focal - QRectF(rect()).center();
    // Keeps the spot under the pointer in place. Zooming from 1 to 2 at 100 px right of centre
    // with no pan gives 100 - 100 * 2 = -100. The clamp below may still shift it near the limit.
    const QPointF newPan = f - (f - pan_) * (s / scale_);
    const double limit = panLimit(s);
    setDragOffset({});
    applyZoom(s, QPointF(std::clamp(newPan.x(), -limit, limit), std::clamp(newPan.y(), -limit, limit)));
  } else {
    applyZoom(1, {});
  }
}

void SwipeCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  lastPointer_ = event->globalPosition();
  // Samples of an earlier drag must not count towards this one's speed.
  velocity_.reset();
  velocity_.add(event->timestamp(), lastPointer_);
  beginGesture(1);
}

void SwipeCard::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPointF position = event->globalPosition();
  velocity_.add(event->timestamp(), position);
  const QPointF delta = position - lastPointer_;
  lastPointer_ = position;
  updateGesture(delta, 1, 1);
}

void SwipeCard::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  // Also ages the samples: after holding still for over 100 ms this one is left alone, the
  // velocity is zero and no fling results.
  velocity_.add(event->timestamp(), event->globalPosition());
  endGesture(velocity_.velocity());
}

// Toggles between 1 and 2.5 at the pointer. pressed_ stays false here, so moves and the release
// that follow a double-click are ignored.
void SwipeCard::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  zoomTo(at, scale_ > 1 ? 1 : 2.5);
}

void SwipeCard::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return QWidget::wheelEvent(event);
  // Scroll in logical pixels (a wheel notch of 120 units counts as 50); up zooms in.
  const double dy = !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() / 120.0 * 50.0;
  event->accept();
  // One notch up makes dy -50 and the factor exp(0.25), about 1.28. Being exponential, equal
  // scrolling up and down cancels out, except where the scale hits a limit.
  zoomTo(event->position(), scale_ * std::exp(-dy / 200.0));
}

bool SwipeCard::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::BeginNativeGesture) {
      pinchScale_ = 1;
      beginGesture(2);
    } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // Each event carries a relative change, so they are multiplied up: two steps of 0.1 give
      // 1.21. The start of the gesture resets the product to 1.
      pinchScale_ *= 1 + gesture->value();
      updateGesture({}, pinchScale_, 2);
    } else if (gesture->gestureType() == Qt::EndNativeGesture) {
      endGesture({});
    }
    return true;
  }
  return QWidget::event(event);
}

void SwipeCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutFace();
}

void SwipeCard::layoutFace() {
  face_->setGeometry(rect());
  photoView_->setGeometry(face_->rect());
  int top = 16;
  for (QWidget* pill : {static_cast<QWidget*>(suggestedBadge_), static_cast<QWidget*>(zoomHint_)}) {
    // isHidden() reports the pill's own flag, whereas isVisible() would also be false while the
    // face is hidden during a drag. Visible pills stack from 16 px down, so with a badge 30 px
    // high the hint lands at 54.
    if (!pill || pill->isHidden()) continue;
    pill->adjustSize();
    pill->move((width() - pill->width()) / 2, top);
    top += pill->height() + 8;
  }
  detailsChip_->adjustSize();
  detailsChip_->move(width() - detailsChip_->width() - 12, height() - detailsChip_->height() - 12);
  progress_->adjustSize();
  progress_->move(width() - progress_->width() - 12, 12);
  // Rounded corners for the real widgets too.
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  // Child widgets are not bound by the clip in paintEvent(), so the face needs a mask of its own.
  face_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SwipeCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = rect();
  painter.translate(dragOffset_);
  // Moving the origin to the centre and back makes the card turn about its middle. The clip is set
  // after the transform, so the rounded corners tilt along.
  painter.translate(box.center());
  painter.rotate(tiltRadians() * 180.0 / M_PI);
  painter.translate(-box.center());
  QPainterPath clip;
  clip.addRoundedRect(box, kCornerRadius, kCornerRadius);
  painter.setClipPath(clip);
  if (!dragOffset_.isNull()) {
    painter.drawPixmap(box, faceGrab_, QRectF(faceGrab_.rect()));
  }
  if (const double keep = keepTintOpacity(); keep > 0) {
    QColor tint = schemeColor(colorSchemeOf(this).keepFrame);
    // A full tint has alpha 90 of 255, and half the decision distance gives 45. At rest both tints
    // are zero and the live face covers the card.
    tint.setAlpha(static_cast<int>(std::lround(90 * keep)));
    painter.fillRect(box, tint);
  }
  if (const double remove = deleteTintOpacity(); remove > 0) {
    QColor tint = schemeColor(colorSchemeOf(this).deleteFrame);
    tint.setAlpha(static_cast<int>(std::lround(90 * remove)));
    painter.fillRect(box, tint);
  }
}

}  // namespace zandel
