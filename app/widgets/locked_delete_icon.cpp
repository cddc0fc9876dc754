/*
 * Draws the delete symbol in a fixed square, from the material set or from a given icon. The
 * widget paints itself through the static `paint`, so it matches the other callers of that
 * function.
 */
#include "widgets/locked_delete_icon.h"

#include <QPainter>

#include "zandel_ui_kit/material_icon.h"

namespace zandel {

LockedDeleteIcon::LockedDeleteIcon(bool pending, QColor color, int size, std::optional<QIcon> icon, QWidget* parent)
    : QWidget(parent), pending_(pending), color_(color), size_(size), icon_(std::move(icon)) {
  setFixedSize(size_, size_);
  // Clicks pass through to the widget beneath, such as a button it lies on.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LockedDeleteIcon::setState(bool pending, QColor color) {
  if (pending == pending_ && color == color_) return;
  pending_ = pending;
  color_ = color;
  update();
}

void LockedDeleteIcon::paint(QPainter& painter, const QRectF& box, bool pending, const QColor& color,
                             const std::optional<QIcon>& icon) {
  if (icon) {
    // A given icon is drawn in the given colour, whatever colours it came with.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap tinted = icon->pixmap(box.size().toSize(), dpr);
    {
      // The inner scope ends this painter before `tinted` is drawn.
      QPainter tint(&tinted);
      // SourceIn keeps the pixmap's alpha and replaces its colours, so the fill shows only where
      // the icon has pixels.
      tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
      tint.fillRect(tinted.rect(), color);
    }
    painter.drawPixmap(box.topLeft(), tinted);
    return;
  }
  paintMaterialIcon(painter, pending ? MaterialIcon::deleteFilled : MaterialIcon::deleteOutline, box, color);
}

void LockedDeleteIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(0, 0, size_, size_), pending_, color_, icon_);
}

}  // namespace zandel
