// The small symbols the photo views draw (check circles, trash cans, badges,
// the broken-image mark), painted as vector shapes on a 24-unit grid so they
// stay sharp at any size and take any colour.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace zandel {

enum class Symbol {
  brokenImage,
  star,
  blur,
  screenshot,
  checkCircle,  // filled
  checkCircleOutline,
  deleteFilled,  // trash can
  deleteOutline,
  doneAll,  // two check marks
  check,
};

void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color);

}  // namespace zandel
