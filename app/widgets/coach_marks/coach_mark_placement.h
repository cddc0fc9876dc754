// Where the coach-mark overlay puts its hole and its callout.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace zandel {

inline constexpr qreal kCoachMarkHoleGrowth = 6;
inline constexpr qreal kCoachMarkHoleRadius = 10;
inline constexpr int kCoachMarkScrimAlpha = 153;
inline constexpr qreal kCoachMarkCalloutMaxWidth = 300;

// The callout's width on a screen `screenWidth` wide.
qreal coachMarkCalloutWidth(qreal screenWidth);

// The callout's rectangle for a hole `hole` (the target grown by 6) on a
// screen of `screen` size: below the hole when there is room, else above
// it, else over the hole's lower part, kept 12 px inside the screen.
QRectF coachMarkCalloutRect(QSizeF screen, const QRectF& hole, qreal calloutHeight);

}  // namespace zandel
