// The fixed accent colours of the review, beside the theme's roles.
#pragma once

#include <QColor>

namespace zandel::review_colors {

inline QColor keepGreen() { return QColor(0x2E, 0x9D, 0x4F); }
inline QColor deleteRed() { return QColor(0xFF, 0x52, 0x52); }
inline QColor amber() { return QColor(0xFF, 0xC1, 0x07); }
inline QColor blueGrey() { return QColor(0x60, 0x7D, 0x8B); }

}  // namespace zandel::review_colors
