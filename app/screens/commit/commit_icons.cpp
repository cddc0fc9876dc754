/*
 * Draws each symbol as vector lines on a 24-unit grid and returns it as a pixmap icon.
 * commitIcon() prepares a transparent pixmap at the screen's pixel ratio and scales the painter,
 * so the drawing code never deals with real sizes.
 */
#include "screens/commit/commit_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zandel {
namespace {

// Draws on a 24 by 24 grid.
void draw(QPainter& painter, CommitSymbol symbol, const QColor& color) {
  // The width is in grid units and scales with the symbol: 2 at size 24, 4 at size 48.
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (symbol) {
    case CommitSymbol::back: {
      painter.drawLine(QPointF(19, 12), QPointF(5, 12));
      painter.drawLine(QPointF(5, 12), QPointF(11, 6));
      painter.drawLine(QPointF(5, 12), QPointF(11, 18));
      break;
    }
    case CommitSymbol::cloud: {
      QPainterPath cloud;
      cloud.moveTo(7, 18.5);
      // Angles are in degrees, counter-clockwise from three o'clock. This arc starts at the bottom
      // (270) and sweeps 180 clockwise, over the left side to the top.
      cloud.arcTo(QRectF(2.5, 10.5, 8, 8), 270, -180);
      cloud.arcTo(QRectF(6.5, 5, 10, 10), 170, -150);
      cloud.arcTo(QRectF(14, 10, 8.5, 8.5), 100, -190);
      cloud.closeSubpath();
      painter.drawPath(cloud);
      break;
    }
    case CommitSymbol::removableDrive: {
      painter.drawRoundedRect(QRectF(3.5, 8.5, 17, 9), 2, 2);
      painter.drawLine(QPointF(7, 4.5), QPointF(17, 4.5));
      painter.drawLine(QPointF(7, 4.5), QPointF(7, 8.5));
      painter.drawLine(QPointF(17, 4.5), QPointF(17, 8.5));
      // The drive's light is a filled dot without outline. Pen and brush stay changed, so further
      // outlines would have to come before this.
      painter.setBrush(color);
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QPointF(16.5, 13), 1.3, 1.3);
      break;
    }
    case CommitSymbol::deleteForever: {
      painter.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
      painter.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
      painter.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
      painter.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
      QPainterPath can;
      can.moveTo(6.5, 6.5);
      can.lineTo(7.5, 20.5);
      can.lineTo(16.5, 20.5);
      can.lineTo(17.5, 6.5);
      painter.drawPath(can);
      painter.drawLine(QPointF(9.8, 10.8), QPointF(14.2, 16.2));
      painter.drawLine(QPointF(14.2, 10.8), QPointF(9.8, 16.2));
      break;
    }
  }
}

}  // namespace

QIcon commitIcon(CommitSymbol symbol, const QColor& color, int size) {
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  // Allocated in device pixels: size 24 at ratio 2 makes 48 by 48. With the ratio set on the
  // pixmap, painting still uses 24 logical units, so the scale below leaves the ratio out.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 24.0, size / 24.0);
  draw(painter, symbol, color);
  // Painting has to end before the pixmap is handed to the icon.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace zandel
