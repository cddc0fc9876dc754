/*
 * Draws each icon as vector shapes on a 24-unit grid and packs the result into a QIcon.
 * paintedIcon() prepares one transparent pixmap per pixel ratio with a round pen in the wanted
 * colour, and paint() adds the shape with that pen.
 */
#include "widgets/painted_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace zandel {
namespace {

void paint(QPainter& p, PaintedIcon icon, double s) {
  // One grid unit in logical pixels: a size of 48 makes u equal 2, so the coordinates below can be
  // read as positions on the 24-unit grid.
  const double u = s / 24.0;
  switch (icon) {
    case PaintedIcon::gear: {
      QPainterPath gear;
      const QPointF c(12 * u, 12 * u);
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        QPainterPath tooth;
        // The tooth is defined around the origin, pointing up from 5 to 10 units. The transform
        // rotates it first and then moves it to the centre, giving eight teeth 45 degrees apart.
        tooth.addRoundedRect(QRectF(-2.2 * u, -10 * u, 4.4 * u, 5 * u), 1 * u, 1 * u);
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotateRadians(a);
        gear = gear.united(t.map(tooth));
      }
      QPainterPath ring;
      // With radius 7 the disc overlaps the teeth's inner ends, so the union is one connected
      // outline with teeth standing 3 units out.
      ring.addEllipse(c, 7 * u, 7 * u);
      gear = gear.united(ring);
      QPainterPath hole;
      hole.addEllipse(c, 3 * u, 3 * u);
      // The gear is filled instead of stroked, so it takes its colour from the pen; the brush is
      // empty.
      p.fillPath(gear.subtracted(hole), p.pen().color());
      break;
    }
    case PaintedIcon::plus:
      p.drawLine(QPointF(12 * u, 5 * u), QPointF(12 * u, 19 * u));
      p.drawLine(QPointF(5 * u, 12 * u), QPointF(19 * u, 12 * u));
      break;
    case PaintedIcon::back:
      p.drawLine(QPointF(20 * u, 12 * u), QPointF(4.5 * u, 12 * u));
      p.drawLine(QPointF(11 * u, 5.5 * u), QPointF(4.5 * u, 12 * u));
      p.drawLine(QPointF(11 * u, 18.5 * u), QPointF(4.5 * u, 12 * u));
      break;
    case PaintedIcon::close:
      p.drawLine(QPointF(6 * u, 6 * u), QPointF(18 * u, 18 * u));
      p.drawLine(QPointF(18 * u, 6 * u), QPointF(6 * u, 18 * u));
      break;
    case PaintedIcon::folder: {
      QPainterPath path;
      path.moveTo(3 * u, 6 * u);
      path.lineTo(9 * u, 6 * u);
      path.lineTo(11 * u, 8 * u);
      path.lineTo(21 * u, 8 * u);
      path.lineTo(21 * u, 19 * u);
      path.lineTo(3 * u, 19 * u);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case PaintedIcon::cloud: {
      QPainterPath path;
      path.addEllipse(QPointF(9 * u, 13 * u), 5 * u, 4.5 * u);
      path.addEllipse(QPointF(14 * u, 10.5 * u), 5.5 * u, 5.5 * u);
      path.addRoundedRect(QRectF(4 * u, 12 * u, 16 * u, 6 * u), 3 * u, 3 * u);
      // Merges the overlapping ellipses and the bar into one outline; otherwise their inner edges
      // would be stroked too.
      p.drawPath(path.simplified());
      break;
    }
  }
}

}  // namespace

QIcon paintedIcon(PaintedIcon icon, const QColor& color, int size) {
  QIcon result;
  // Size 24 yields pixmaps of 24 and 48 pixels. Both carry their ratio, so paint() uses the same
  // logical coordinates for either and the icon stays sharp on high-density screens.
  for (const double ratio : {1.0, 2.0}) {
    QPixmap pixmap(int(size * ratio), int(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Two grid units wide, so the stroke scales with the icon: 2 at size 24, 1 at size 12.
    QPen pen(color, 2.0 * size / 24.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    paint(p, icon, size);
    p.end();
    result.addPixmap(pixmap);
  }
  return result;
}

}  // namespace zandel
