/*
 * Paints a two-state toggle from the widget's palette, taking the state from QAbstractButton's
 * checked flag, so clicks and keyboard presses need no handling here.
 */
#include "screens/settings/settings_switch.h"

#include <QPainter>

namespace zandel {

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& p = palette();
  // The inset of 1 keeps the outer half of the 2-wide outline inside the widget.
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radius = track.height() / 2;
  if (isChecked()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.color(QPalette::Highlight));
  } else {
    painter.setPen(QPen(p.color(QPalette::Mid), 2));
    painter.setBrush(p.color(QPalette::Base));
  }
  painter.drawRoundedRect(track, radius, radius);
  // At the fixed 52 by 32 the track is 30 high, so the thumb is 22 across when on and 16 when off.
  const qreal thumb = isChecked() ? track.height() - 8 : track.height() - 14;
  const qreal cx = isChecked() ? track.right() - radius : track.left() + radius;
  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? p.color(QPalette::HighlightedText) : p.color(QPalette::Mid));
  painter.drawEllipse(QPointF(cx, track.center().y()), thumb / 2, thumb / 2);
}

}  // namespace zandel
