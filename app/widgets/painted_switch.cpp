/*
 * Draws a checkable button as a switch whose thumb follows position_, a value between 0 and 1 kept
 * apart from the checked state. A flip by the user goes through nextCheckState(), which animates
 * position_, while setOn() stops the animation and jumps. The colours follow the checked state at
 * once; the thumb's place and size follow position_.
 */
#include "widgets/painted_switch.h"

#include <QPainter>
#include <QVariantAnimation>

namespace zandel {

PaintedSwitch::PaintedSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  slide_ = new QVariantAnimation(this);
  slide_->setDuration(kSlideMs);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    position_ = v.toDouble();
    update();
  });
}

void PaintedSwitch::setOn(bool on) {
  // A slide still running would overwrite the position set below with its next step.
  slide_->stop();
  // Keeps toggled() from reaching listeners; the earlier blocking state is restored in case the
  // caller had already blocked signals.
  const bool blocked = blockSignals(true);
  setChecked(on);
  blockSignals(blocked);
  position_ = on ? 1.0 : 0.0;
  update();
}

QSize PaintedSwitch::sizeHint() const { return QSize(52, 32); }

void PaintedSwitch::checkStateSet() {
  // A programmatic setChecked jumps; the slide is for the person's flips.
  if (slide_->state() != QAbstractAnimation::Running) position_ = isChecked() ? 1.0 : 0.0;
  update();
}

void PaintedSwitch::nextCheckState() {
  QAbstractButton::nextCheckState();
  slide_->stop();
  // Starting from the drawn position lets a flip in mid-slide turn back smoothly: interrupted at
  // 0.4 on the way to 1, the thumb runs from 0.4 to 0.
  slide_->setStartValue(position_);
  slide_->setEndValue(isChecked() ? 1.0 : 0.0);
  slide_->start();
}

void PaintedSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double radius = track.height() / 2;
  const QColor primary = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight);
  const QColor outline = pal.color(QPalette::Mid);
  QColor trackFill = isChecked() ? primary : pal.color(QPalette::Button);
  p.setPen(isChecked() ? Qt::NoPen : QPen(outline, 2));
  p.setBrush(trackFill);
  // The extra inset of 1 leaves room for the outer half of the 2-wide outline.
  p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

  const double small = track.height() * 0.5;
  const double big = track.height() - 8;
  // The thumb grows as it moves. At 52 by 32 the track is 30 high, so the diameter goes from 15 to
  // 22 and the centre from x = 16 to 36.
  const double d = small + (big - small) * position_;
  const double left = track.left() + radius;
  const double right = track.right() - radius;
  const QPointF centre(left + (right - left) * position_, track.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(isChecked() ? pal.color(QPalette::HighlightedText) : outline);
  p.drawEllipse(centre, d / 2, d / 2);
}

}  // namespace zandel
