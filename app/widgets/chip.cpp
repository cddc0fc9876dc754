/*
 * Draws a checkable button by hand from the palette. The base class holds the checked state and
 * the label, and size and check mark are worked out from them on demand. A selected filter chip is
 * wider, so a change of state needs a new layout as well as a repaint. Clicks announce the change
 * through toggled; setSelected makes it silently.
 */
#include "widgets/chip.h"

#include <QPainter>
#include <QPainterPath>

#include "zandel_ui_kit/focus_ring.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

constexpr int kCheckWidth = 18;

}  // namespace

Chip::Chip(const QString& label, Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
  setText(label);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  FocusRing::setCornerRadius(this, 8);
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::toggled, this, [this] {
    updateGeometry();
    update();
  });
}

void Chip::setSelected(bool selected) {
  if (selected == isChecked()) return;
  // Lets an owner set the state from its own toggled handler without being called again. The
  // constructor's connection is silenced too, hence the layout and repaint calls below.
  const bool blocked = blockSignals(true);
  setChecked(selected);
  // Restores the earlier setting, so signals the owner had blocked stay blocked.
  blockSignals(blocked);
  updateGeometry();
  update();
}

void Chip::setCompact(bool compact) {
  compact_ = compact;
  QFont f = font();
  f.setPixelSize(compact ? 12 : 14);
  f.setWeight(QFont::Medium);
  setFont(f);
  updateGeometry();
}

QSize Chip::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(text());
  // A selected compact filter chip with 40 pixels of text is 40 + 16 + 22 = 78 wide.
  const int check = showsCheckMark() ? kCheckWidth + 4 : 0;
  return QSize(textWidth + 2 * padding() + check, chipHeight());
}

QSize Chip::minimumSizeHint() const { return sizeHint(); }

void Chip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  // The half-pixel inset centres the one-pixel border on whole pixels, so it is sharp and not cut
  // off.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 8, 8);

  QColor fill = Qt::transparent;
  QColor textColor = pal.color(QPalette::WindowText);
  if (isChecked()) {
    fill = pal.color(QPalette::Highlight);
    fill.setAlpha(48);
  }
  if (hovered_) {
    QColor overlay = pal.color(QPalette::WindowText);
    overlay.setAlpha(20);
    p.fillPath(path, overlay);
  }
  if (fill.alpha() > 0) p.fillPath(path, fill);
  // A selected chip is marked by its tint instead of a border.
  if (!isChecked()) {
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.drawPath(path);
  }
  // Set before the check mark is drawn, so mark and label grey out together.
  if (!isEnabled()) textColor = pal.color(QPalette::Disabled, QPalette::WindowText);

  int x = padding();
  if (showsCheckMark()) {
    const double cy = rect().height() / 2.0;
    paintMaterialIcon(p, MaterialIcon::check, QRectF(x, cy - kCheckWidth / 2.0, kCheckWidth, kCheckWidth), textColor);
    x += kCheckWidth + 4;
  }
  p.setPen(textColor);
  // Starts after the check mark, if there is one; the extra pixel is slack over the measured text
  // width.
  p.drawText(QRect(x, 0, width() - x - padding() + 1, rect().height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void Chip::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace zandel
