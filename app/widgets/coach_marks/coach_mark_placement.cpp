/*
 * Works out the callout's width and rectangle from sizes alone.
 */
#include "widgets/coach_marks/coach_mark_placement.h"

#include <algorithm>

namespace zandel {

qreal coachMarkCalloutWidth(qreal screenWidth) { return std::min(kCoachMarkCalloutMaxWidth, screenWidth - 24); }

QRectF coachMarkCalloutRect(QSizeF screen, const QRectF& hole, qreal calloutHeight) {
  const qreal width = coachMarkCalloutWidth(screen.width());
  // The inner max keeps the upper bound at 12 or more, since std::clamp needs it no lower than the
  // first.
  const qreal left = std::clamp(hole.left(), 12.0, std::max(12.0, screen.width() - width - 12));
  qreal top;
  // On a screen 800 high, a hole ending at 600 gives 750, so the callout starts at 612.
  if (hole.bottom() + 150 < screen.height()) {
    top = hole.bottom() + 12;
  } else if (hole.top() - 150 > 0) {
    top = hole.top() - 12 - calloutHeight;
  } else {
    const qreal bottom = std::min(hole.bottom() - 12, screen.height() - 12);
    top = bottom - calloutHeight;
  }
  return QRectF(left, top, width, calloutHeight);
}

}  // namespace zandel
