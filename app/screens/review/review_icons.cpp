#include "screens/review/review_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace zandel {

void paintReviewIcon(QPainter& p, ReviewIcon icon, const QRectF& box, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(box.topLeft());
  const double s = std::min(box.width(), box.height()) / 24.0;
  p.scale(s, s);
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  auto check = [&](double dx, double dy) {
    QPainterPath path;
    path.moveTo(7 + dx, 12.5 + dy);
    path.lineTo(10.5 + dx, 16 + dy);
    path.lineTo(17 + dx, 8.5 + dy);
    p.drawPath(path);
  };
  switch (icon) {
    case ReviewIcon::checkCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      check(0, 0);
      break;
    case ReviewIcon::checkCircleFilled:
      p.setBrush(color);
      p.drawEllipse(QPointF(12, 12), 10, 10);
      p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      check(0, 0);
      break;
    case ReviewIcon::trash:
    case ReviewIcon::trashPending:
      if (icon == ReviewIcon::trashPending) p.setBrush(color);
      p.drawRoundedRect(QRectF(6.5, 7.5, 11, 13), 1.5, 1.5);
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawLine(QPointF(9.5, 4), QPointF(14.5, 4));
      if (icon == ReviewIcon::trashPending) {
        p.setPen(QPen(Qt::white, 1.6));
      }
      p.drawLine(QPointF(10, 10.5), QPointF(10, 17.5));
      p.drawLine(QPointF(14, 10.5), QPointF(14, 17.5));
      break;
    case ReviewIcon::doubleCheck: {
      QPainterPath a;
      a.moveTo(2, 12.5);
      a.lineTo(6.5, 17);
      a.lineTo(15, 7.5);
      QPainterPath b;
      b.moveTo(11, 16);
      b.lineTo(12, 17);
      b.lineTo(21.5, 7.5);
      p.drawPath(a);
      p.drawPath(b);
      break;
    }
    case ReviewIcon::star: {
      QPainterPath path;
      for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 10 : 4.2;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
        if (i == 0) {
          path.moveTo(pt);
        } else {
          path.lineTo(pt);
        }
      }
      path.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawPath(path);
      break;
    }
    case ReviewIcon::sort:
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawLine(QPointF(4, 12), QPointF(15, 12));
      p.drawLine(QPointF(4, 17), QPointF(10, 17));
      break;
    case ReviewIcon::arrowUp:
    case ReviewIcon::arrowDown: {
      p.save();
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
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                   QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
      }
      p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
      p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
      break;
    case ReviewIcon::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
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
    case ReviewIcon::warning: {
      QPainterPath tri;
      tri.moveTo(12, 3);
      tri.lineTo(22, 20);
      tri.lineTo(2, 20);
      tri.closeSubpath();
      p.drawPath(tri);
      p.drawLine(QPointF(12, 9), QPointF(12, 14));
      p.drawPoint(QPointF(12, 17));
      break;
    }
    case ReviewIcon::chevronRight:
      p.drawLine(QPointF(9, 6), QPointF(15, 12));
      p.drawLine(QPointF(15, 12), QPointF(9, 18));
      break;
    case ReviewIcon::dropDown: {
      QPainterPath tri;
      tri.moveTo(7, 10);
      tri.lineTo(17, 10);
      tri.lineTo(12, 15);
      tri.closeSubpath();
      p.setBrush(color);
      p.drawPath(tri);
      break;
    }
    case ReviewIcon::blur:
      p.setBrush(color);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) p.drawEllipse(QPointF(6 + c * 6, 6 + r * 6), 1.3 + (r == 1 && c == 1), 1.3);
      }
      break;
    case ReviewIcon::screenshot:
      p.drawRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
      p.drawLine(QPointF(10, 18.5), QPointF(14, 18.5));
      break;
    case ReviewIcon::brokenImage:
      p.drawRect(QRectF(3.5, 4, 17, 16));
      p.drawLine(QPointF(3.5, 15), QPointF(9, 10));
      p.drawLine(QPointF(9, 10), QPointF(13, 14));
      p.drawLine(QPointF(13, 14), QPointF(20.5, 8));
      break;
  }
  p.restore();
}

QIcon reviewIcon(ReviewIcon icon, const QColor& color, int size) {
  QIcon out;
  for (const double dpr : {1.0, 2.0}) {
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintReviewIcon(painter, icon, QRectF(0, 0, size, size), color);
    painter.end();
    out.addPixmap(pixmap);
  }
  return out;
}

}  // namespace zandel
