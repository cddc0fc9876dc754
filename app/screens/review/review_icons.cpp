/*
 * Draws every icon from strokes and fills on a 24 by 24 grid that is scaled onto the caller's box,
 * so one set of coordinates serves all sizes. reviewIcon runs the same drawing at pixel ratios 1
 * and 2 and packs both pixmaps into a QIcon, while paintReviewIcon can also draw straight onto a
 * live painter. Nothing is cached, so each reviewIcon call paints again.
 */
#include "screens/review/review_icons.h"

#include "widgets/symbol_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace zandel {

// The shorter side sets the scale and the drawing starts at the box's top left, so a box of 48 by
// 24 gets scale 1 and fills its left half only. The outer save and restore give the caller its
// painter back unchanged.
void paintReviewIcon(QPainter& p, ReviewIcon icon, const QRectF& box, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(box.topLeft());
  const double s = std::min(box.width(), box.height()) / 24.0;
  p.scale(s, s);
  // The width is in grid units and scales with the icon: in a box of 20 the scale is 0.83 and the
  // stroke about 1.7 wide.
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  auto check = [&] {
    QPainterPath path;
    path.moveTo(7, 12.5);
    path.lineTo(10.5, 16);
    path.lineTo(17, 8.5);
    p.drawPath(path);
  };
  switch (icon) {
    case ReviewIcon::checkCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      check();
      break;
    case ReviewIcon::checkCircleFilled:
      p.setBrush(color);
      p.drawEllipse(QPointF(12, 12), 10, 10);
      // The tick needs its own pen, since one in the icon's colour would vanish on the disc just
      // filled with it.
      p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      check();
      break;
    case ReviewIcon::trash:
      p.drawRoundedRect(QRectF(6.5, 7.5, 11, 13), 1.5, 1.5);
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawLine(QPointF(9.5, 4), QPointF(14.5, 4));
      p.drawLine(QPointF(10, 10.5), QPointF(10, 17.5));
      p.drawLine(QPointF(14, 10.5), QPointF(14, 17.5));
      break;
    case ReviewIcon::star:
      paintSymbol(p, Symbol::star, QRectF(0, 0, 24, 24), color);
      break;
    case ReviewIcon::sort:
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawLine(QPointF(4, 12), QPointF(15, 12));
      p.drawLine(QPointF(4, 17), QPointF(10, 17));
      break;
    case ReviewIcon::arrowUp:
    case ReviewIcon::arrowDown: {
      p.save();
      // The down arrow is the up arrow turned half way round the grid's centre: the tip at (12,
      // 4.5) lands at (12, 19.5). The inner save and restore keep the turn to this icon.
      if (icon == ReviewIcon::arrowDown) {
        p.translate(12, 12);
        p.rotate(180);
        p.translate(-12, -12);
      }
      p.drawLine(QPointF(12, 20), QPointF(12, 4.5));
      p.drawLine(QPointF(5.5, 11), QPointF(12, 4.5));
      p.drawLine(QPointF(18.5, 11), QPointF(12, 4.5));
      p.restore();
      break;
    }
    case ReviewIcon::tune:
      p.drawLine(QPointF(3, 6), QPointF(21, 6));
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      p.drawLine(QPointF(3, 18), QPointF(21, 18));
      p.setBrush(color);
      p.drawEllipse(QPointF(8, 6), 2, 2);
      p.drawEllipse(QPointF(16, 12), 2, 2);
      p.drawEllipse(QPointF(10, 18), 2, 2);
      break;
    case ReviewIcon::autoFix:
      p.drawLine(QPointF(4, 20), QPointF(15, 9));
      p.setBrush(color);
      p.drawEllipse(QPointF(18, 5), 1.4, 1.4);
      p.drawEllipse(QPointF(20, 11), 1.1, 1.1);
      p.drawEllipse(QPointF(12, 4), 1.1, 1.1);
      break;
    case ReviewIcon::settings:
      // Eight teeth, 45 degrees apart, run from radius 7 to radius 10. For i = 2 the angle is 90
      // degrees, giving a line from (12, 19) to (12, 22), which points down because y grows
      // downwards.
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                   QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
      }
      p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
      p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
      break;
    case ReviewIcon::clearAll:
      p.drawLine(QPointF(5, 7), QPointF(19, 7));
      p.drawLine(QPointF(3, 12), QPointF(17, 12));
      p.drawLine(QPointF(1, 17), QPointF(15, 17));
      break;
    case ReviewIcon::listTick:
      p.drawLine(QPointF(3, 6), QPointF(14, 6));
      p.drawLine(QPointF(3, 11), QPointF(14, 11));
      p.drawLine(QPointF(3, 16), QPointF(9, 16));
      {
        QPainterPath t;
        t.moveTo(12, 16);
        t.lineTo(15, 19);
        t.lineTo(21, 12);
        p.drawPath(t);
      }
      break;
  }
  p.restore();
}

QIcon reviewIcon(ReviewIcon icon, const QColor& color, int size) {
  QIcon out;
  for (const double dpr : {1.0, 2.0}) {
    QPixmap pixmap(QSize(size, size) * dpr);
    // Set before the painter opens, so that it works in logical units: at ratio 2 a size of 20 has
    // 40 by 40 pixels but is still drawn as a box of 20.
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintReviewIcon(painter, icon, QRectF(0, 0, size, size), color);
    painter.end();
    out.addPixmap(pixmap);
  }
  return out;
}

}  // namespace zandel
