/*
 * Paints one icon centred in a fixed square widget; the setters store their values and schedule a
 * repaint, and the colour is worked out again at each paint rather than kept.
 */
#include "zandel_ui_kit/icon_view.h"

#include <QPainter>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {

IconView::IconView(MaterialIcon icon, ColorRole role, int size, QWidget* parent)
    : QWidget(parent), icon_(icon), role_(role), size_(size) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
}

void IconView::setIcon(MaterialIcon icon) {
  icon_ = icon;
  update();
}

void IconView::setRole(ColorRole role, qreal opacity) {
  role_ = role;
  opacity_ = opacity;
  update();
}

QColor IconView::color() const {
  QColor color = QColor::fromRgba(activeColorScheme().*role_);
  // Both factors multiply the role's own alpha: an opaque role at opacity 0.5 on a disabled view
  // comes out at 0.19.
  if (!isEnabled()) color.setAlphaF(color.alphaF() * 0.38f);
  if (opacity_ != 1.0) color.setAlphaF(static_cast<float>(color.alphaF() * opacity_));
  return color;
}

void IconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int side = std::min(width(), height());
  paintMaterialIcon(painter, icon_, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), color());
}

}  // namespace zandel
