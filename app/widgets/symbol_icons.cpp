/*
 * Paints symbols from paths laid out in a 24 by 24 space. paintSymbol() maps that space onto the
 * caller's box, then picks the shapes for the symbol; the helpers build the shared paths and
 * stroke them. Stroke widths are in grid units too, so lines thicken with the box, and a box that
 * is not square stretches the symbol.
 */
#include "widgets/symbol_icons.h"

#include <QPainterPath>
#include <QtMath>

namespace zandel {
namespace {

QPainterPath checkMark(QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  return path;
}

// Ten points, 36 degrees apart, alternate between the outer and inner radius. The first is
// straight up at (12, 2.6), since y grows downwards; point 5 is the inner one straight below, at
// (12, 16.8). The centre lies under 12 because the lower tips reach only about 8.1 down against 10
// up.
QPainterPath starPath() {
  QPainterPath path;
  const QPointF centre(12, 12.6);
  for (int i = 0; i < 10; ++i) {
    const qreal radius = i % 2 == 0 ? 10.0 : 4.2;
    const qreal angle = -M_PI / 2 + i * M_PI / 5;
    const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    if (i == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  path.closeSubpath();
  return path;
}

void strokePath(QPainter& p, const QPainterPath& path, const QColor& color, qreal width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.strokePath(path, pen);
}

// The lid is solid in both forms; `filled` decides only the body. The ribs belong to the outline
// alone, as they would vanish on a body of the same colour.
void trashCan(QPainter& p, const QColor& color, bool filled) {
  // Lid and handle.
  QPainterPath lid;
  lid.addRoundedRect(QRectF(4.5, 4.2, 15, 2.2), 0.6, 0.6);
  lid.addRoundedRect(QRectF(9, 2.6, 6, 2.2), 0.6, 0.6);
  p.fillPath(lid, color);
  QPainterPath body;
  body.moveTo(6, 7.6);
  body.lineTo(18, 7.6);
  body.lineTo(17, 20.2);
  body.quadTo(16.9, 21.4, 15.6, 21.4);
  body.lineTo(8.4, 21.4);
  body.quadTo(7.1, 21.4, 7, 20.2);
  body.closeSubpath();
  if (filled) {
    p.fillPath(body, color);
  } else {
    strokePath(p, body, color, 1.9);
    QPainterPath ribs;
    ribs.moveTo(10.2, 11);
    ribs.lineTo(10.2, 18);
    ribs.moveTo(13.8, 11);
    ribs.lineTo(13.8, 18);
    strokePath(p, ribs, color, 1.6);
  }
}

}  // namespace

void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Translating before scaling keeps the offset in the caller's units: for a 48x48 box at (10,
  // 20), grid point (12, 12) lands on (34, 44).
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  // Keeps drawEllipse() in the blur case from adding an outline; the path helpers pass their own
  // pen or brush.
  painter.setPen(Qt::NoPen);
  QPainter& p = painter;
  switch (symbol) {
    case Symbol::brokenImage: {
      // A picture frame torn along a zigzag, with a hill in the lower half.
      QPainterPath frame;
      frame.moveTo(3, 12.5);
      frame.lineTo(3, 4.5);
      frame.quadTo(3, 3, 4.5, 3);
      frame.lineTo(19.5, 3);
      frame.quadTo(21, 3, 21, 4.5);
      frame.lineTo(21, 10.5);
      frame.lineTo(18, 13.5);
      frame.lineTo(14.5, 10);
      frame.lineTo(10.5, 14);
      frame.lineTo(7, 10.5);
      frame.closeSubpath();
      QPainterPath lower;
      // The same zigzag as the frame's lower edge, 3 units further down: (10.5, 14) there is
      // (10.5, 17) here. Move both edges together, or the strokes close the tear.
      lower.moveTo(3, 15.5);
      lower.lineTo(7, 13.5);
      lower.lineTo(10.5, 17);
      lower.lineTo(14.5, 13);
      lower.lineTo(18, 16.5);
      lower.lineTo(21, 13.5);
      lower.lineTo(21, 19.5);
      lower.quadTo(21, 21, 19.5, 21);
      lower.lineTo(4.5, 21);
      lower.quadTo(3, 21, 3, 19.5);
      lower.closeSubpath();
      strokePath(p, frame, color, 1.8);
      strokePath(p, lower, color, 1.8);
      break;
    }
    case Symbol::star:
      p.fillPath(starPath(), color);
      break;
    case Symbol::blur: {
      // Dots that fade towards the edges: a blurred spot.
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
          const qreal d = std::hypot(x - 2, y - 2);
          // The radius shrinks with the distance from the middle dot: 2.1 at the centre, 1.55 one
          // step away, about 0.54 in the corners. Dots are 4 units apart, so even the largest
          // neighbours (2.1 + 1.55) do not touch.
          const qreal r = std::max(0.0, 2.1 - d * 0.55);
          if (r < 0.4) continue;
          p.setBrush(color);
          p.drawEllipse(QPointF(4 + x * 4, 4 + y * 4), r, r);
        }
      }
      break;
    }
    case Symbol::screenshot: {
      QPainterPath phone;
      phone.addRoundedRect(QRectF(6, 2, 12, 20), 2.2, 2.2);
      strokePath(p, phone, color, 1.9);
      QPainterPath corners;
      corners.moveTo(8.8, 8);
      corners.lineTo(8.8, 5.8);
      corners.lineTo(11, 5.8);
      corners.moveTo(15.2, 16);
      corners.lineTo(15.2, 18.2);
      corners.lineTo(13, 18.2);
      strokePath(p, corners, color, 1.6);
      break;
    }
    case Symbol::checkCircle: {
      QPainterPath disc;
      disc.addEllipse(QPointF(12, 12), 10, 10);
      // The stroker turns the tick into an area; its black is never painted, only the pen's width,
      // caps and joins count.
      disc.addPath(QPainterPathStroker(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin))
                       .createStroke(checkMark({7.3, 12.3}, {10.6, 15.6}, {16.8, 9.2})));
      // The tick lies inside the disc, so odd-even filling leaves it out and the background shows
      // through.
      disc.setFillRule(Qt::OddEvenFill);
      p.fillPath(disc, color);
      break;
    }
    case Symbol::checkCircleOutline: {
      QPainterPath ring;
      ring.addEllipse(QPointF(12, 12), 9, 9);
      strokePath(p, ring, color, 2);
      strokePath(p, checkMark({7.6, 12.3}, {10.6, 15.3}, {16.4, 9.4}), color, 2);
      break;
    }
    case Symbol::deleteFilled:
      trashCan(p, color, true);
      break;
    case Symbol::deleteOutline:
      trashCan(p, color, false);
      break;
    case Symbol::doneAll:
      strokePath(p, checkMark({1.8, 12.6}, {6.6, 17.4}, {15.2, 8.4}), color, 2);
      // The second tick has only a stub of a left arm; a full one would cross the first tick.
      strokePath(p, checkMark({10.6, 16.6}, {11.4, 17.4}, {22, 6.8}), color, 2);
      break;
    case Symbol::check:
      strokePath(p, checkMark({5, 12.5}, {9.5, 17}, {19, 7}), color, 2.4);
      break;
  }
  // Gives the caller back its transform, pen, brush and hints, so a case must end in break, not
  // return.
  painter.restore();
}

}  // namespace zandel
