// The review's small icons, drawn as vector shapes so they follow the
// theme's colours at any device pixel ratio.
#pragma once

#include <QColor>
#include <QIcon>

namespace zandel {

enum class ReviewIcon {
  checkCircle,
  checkCircleFilled,
  trash,
  star,
  sort,
  arrowUp,
  arrowDown,
  tune,
  autoFix,
  settings,
  clearAll,
  listTick,
};

QIcon reviewIcon(ReviewIcon icon, const QColor& color, int size = 20);
void paintReviewIcon(class QPainter& painter, ReviewIcon icon, const QRectF& box, const QColor& color);

}  // namespace zandel
