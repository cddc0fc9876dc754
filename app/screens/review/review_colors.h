// The review's own keep green; its other accents are the shared ones of
// widgets/widget_colors.h.
#pragma once

#include <QColor>

namespace zandel::review_colors {

inline QColor keepGreen() { return QColor(0x2E, 0x9D, 0x4F); }

}  // namespace zandel::review_colors
