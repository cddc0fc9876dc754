/*
 * Draws the summary's glyphs as vector shapes and wraps them as icons. Widgets can paint a glyph
 * straight into a box through paintSummaryGlyph(), while summaryGlyphIcon() hands a QIcon an
 * engine that calls the same function whenever the icon is painted or asked for a pixmap. Both
 * routes therefore share one set of shapes, and the colour is fixed when the icon is made.
 */
#include "screens/summary/summary_icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zandel {

namespace {

// Drawn at any size the icon is asked for, so it stays sharp at 2x.
class GlyphIconEngine : public QIconEngine {
 public:
  GlyphIconEngine(SummaryGlyph glyph, QColor color) : glyph_(glyph), color_(color) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor color = color_;
    // Replaces the colour's own alpha for disabled buttons; the other modes use the colour as
    // given.
    if (mode == QIcon::Disabled) color.setAlphaF(0.38f);
    paintSummaryGlyph(*painter, glyph_, rect, color);
  }
  QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, color_); }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new QPixmap has undefined contents, so it is cleared before the glyph is painted over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(), size), mode, state);
    return pixmap;
  }

 private:
  SummaryGlyph glyph_;
  QColor color_;
};

}  // namespace

// Fits the glyph into the largest centred square of the box and scales the 24-unit grid to it. A
// 48 by 24 box gives a side of 24 and a shift of 12 to the right. The pen is scaled too, so its
// width of 2 units keeps its proportion to the shape. The painter's state is saved and restored
// around all this, so the caller's transform, pen and brush survive.
void paintSummaryGlyph(QPainter& p, SummaryGlyph glyph, const QRectF& box, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Glyphs are drawn on a 24-unit grid.
  const double side = std::min(box.width(), box.height());
  p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
  p.scale(side / 24, side / 24);
  QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case SummaryGlyph::copyAll:
      p.drawRoundedRect(QRectF(8, 3, 12, 14), 2, 2);
      p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(4, 21), QPointF(15, 21)}));
      break;
    case SummaryGlyph::burstMode:
      p.drawRoundedRect(QRectF(9, 5, 12, 14), 2, 2);
      p.drawLine(QPointF(6, 6), QPointF(6, 18));
      p.drawLine(QPointF(3, 7), QPointF(3, 17));
      break;
    case SummaryGlyph::screenshotMonitor:
      p.drawRoundedRect(QRectF(3, 4, 18, 13), 2, 2);
      p.drawLine(QPointF(8, 21), QPointF(16, 21));
      p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(6, 7), QPointF(9, 7)}));
      p.drawPolyline(QPolygonF({QPointF(15, 14), QPointF(18, 14), QPointF(18, 11)}));
      break;
    case SummaryGlyph::blurOn:
      // The dots are filled discs, so the outline pen is dropped; with it each would grow by one
      // unit all round.
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
          // The four dots in the middle of the 4 by 4 grid are larger. Centres lie at 4.5, 9.5,
          // 14.5 and 19.5 on both axes.
          const bool inner = (row == 1 || row == 2) && (column == 1 || column == 2);
          p.drawEllipse(QPointF(4.5 + column * 5, 4.5 + row * 5), inner ? 1.9 : 1.1, inner ? 1.9 : 1.1);
        }
      }
      break;
    case SummaryGlyph::photo:
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
      p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(10, 12), QPointF(13, 15), QPointF(15, 13), QPointF(18, 17)}));
      break;
    case SummaryGlyph::errorOutline:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
      // A point drawn with the round-capped pen comes out as a dot 2 units across.
      p.drawPoint(QPointF(12, 16.5));
      break;
    case SummaryGlyph::extension: {
      QPainterPath path;
      path.moveTo(4, 8);
      path.lineTo(9, 8);
      // Arc angles run counter-clockwise from 3 o'clock, so 180 with a span of -180 goes from the
      // left over the top to the right, making a bump on the upper edge. The arc below starts at
      // the top and bulges out of the right edge the same way.
      path.arcTo(QRectF(9, 4.5, 5, 5), 180, -180);
      path.lineTo(19, 8);
      path.lineTo(19, 12);
      path.arcTo(QRectF(16.5, 12, 5, 5), 90, -180);
      path.lineTo(19, 20);
      path.lineTo(4, 20);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case SummaryGlyph::checkCircleOutline:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9.5)}));
      break;
    case SummaryGlyph::cloudOff: {
      QPainterPath cloud;
      cloud.moveTo(7, 18);
      // Three arcs run clockwise: left side, top, right side. arcTo() joins them with straight
      // lines, and closing the path draws the flat base.
      cloud.arcTo(QRectF(2.5, 10, 8, 8), 270, -180);
      cloud.arcTo(QRectF(6, 5, 11, 11), 160, -150);
      cloud.arcTo(QRectF(14.5, 10, 7, 8), 90, -180);
      cloud.closeSubpath();
      p.drawPath(cloud);
      p.drawLine(QPointF(3, 3), QPointF(21, 21));
      break;
    }
    case SummaryGlyph::infoOutline:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      p.drawPoint(QPointF(12, 7.5));
      break;
    case SummaryGlyph::expandMore:
      p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
      break;
    case SummaryGlyph::rateReview:
      p.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(20, 4), QPointF(20, 16), QPointF(8, 16), QPointF(4, 20)}));
      p.drawLine(QPointF(8, 8), QPointF(16, 8));
      p.drawLine(QPointF(8, 12), QPointF(13, 12));
      break;
    case SummaryGlyph::settings: {
      p.drawEllipse(QPointF(12, 12), 3, 3);
      QPainterPath gear;
      for (int k = 0; k < 8; ++k) {
        QTransform turn;
        // Translating before rotating makes each tooth turn about the grid's centre (12, 12). The
        // eight teeth sit 45 degrees apart and reach from radius 6.5 to 9.
        turn.translate(12, 12);
        turn.rotate(45.0 * k);
        gear.addPolygon(
            turn.map(QPolygonF({QPointF(-1.6, -9), QPointF(1.6, -9), QPointF(1.6, -6.5), QPointF(-1.6, -6.5)})));
      }
      // The ring needs the outline pen, so it is drawn before the switch to a plain fill for the
      // teeth.
      p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawPath(gear);
      break;
    }
    case SummaryGlyph::warningAmber:
      p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 20), QPointF(2, 20)}));
      p.drawLine(QPointF(12, 9), QPointF(12, 14));
      p.drawPoint(QPointF(12, 17));
      break;
  }
  p.restore();
}

QIcon summaryGlyphIcon(SummaryGlyph glyph, const QColor& color, int size) {
  // The QIcon takes ownership of the engine.
  QIcon icon(new GlyphIconEngine(glyph, color));
  Q_UNUSED(size);
  return icon;
}

}  // namespace zandel
