/*
 * Draws either a filled arc or a spinning one, depending on whether a value is set. The animation
 * only moves phase_ from 0 to 1 and asks for a repaint; paintEvent works out the arc from it.
 * updateSpin alone starts and stops the animation, and runs after each change of value or
 * visibility.
 */
#include "widgets/circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zandel {

CircularProgress::CircularProgress(QWidget* parent, int diameter) : QWidget(parent), diameter_(diameter) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  spin_ = new QVariantAnimation(this);
  spin_->setStartValue(0.0);
  spin_->setEndValue(1.0);
  spin_->setDuration(kSpinMs);
  spin_->setLoopCount(-1);
  connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    phase_ = v.toDouble();
    update();
  });
}

void CircularProgress::setValue(std::optional<double> value) {
  // Clamped before the comparison, so 1.2 after 1.0 is no change and causes no repaint.
  if (value) value = std::clamp(*value, 0.0, 1.0);
  if (value == value_) return;
  value_ = value;
  updateSpin();
  update();
}

bool CircularProgress::isSpinning() const { return spin_->state() == QAbstractAnimation::Running; }

QSize CircularProgress::sizeHint() const { return QSize(diameter_, diameter_); }

void CircularProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen lies half outside its path, so a 40-pixel widget gets a circle of 36, inset by 2.
  const double side = std::min(width(), height()) - kStroke;
  const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  QColor track = palette().color(QPalette::Highlight);
  track.setAlpha(40);
  QPen pen(track, kStroke);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  p.drawEllipse(box);

  pen.setColor(palette().color(QPalette::Highlight));
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // Angles in 1/16 degree, counter-clockwise from three o'clock.
  if (value_) {
    // Starts at twelve o'clock; the negative span runs clockwise, so 0.25 gives -1440, a quarter
    // turn.
    p.drawArc(box, 90 * 16, -int(std::lround(*value_ * 360 * 16)));
    return;
  }
  // The arc grows and shrinks while the whole turns.
  const double grow = 0.5 - 0.5 * std::cos(phase_ * 2 * M_PI);
  const double span = 30 + 240 * grow;
  // The span swings from 30 to 270 degrees and back. Over one loop the start moves by two full
  // turns while grow returns to 0, so the end meets the beginning without a jump.
  const double start = 90 - phase_ * 720 - grow * 90;
  p.drawArc(box, int(std::lround(start * 16)), -int(std::lround(span * 16)));
}

void CircularProgress::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateSpin();
}

void CircularProgress::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateSpin();
}

void CircularProgress::updateSpin() {
  // Tests whether a value is present, not its size: 0.0 is a still, empty arc.
  const bool run = !value_ && isVisible();
  if (run && spin_->state() != QAbstractAnimation::Running) spin_->start();
  if (!run && spin_->state() == QAbstractAnimation::Running) spin_->stop();
}

}  // namespace zandel
