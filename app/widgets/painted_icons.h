// Small line icons painted in a colour, so they follow the theme without
// image files.
#pragma once

#include <QColor>
#include <QIcon>

namespace zandel {

enum class PaintedIcon { gear, plus, close, folder, cloud, back };

QIcon paintedIcon(PaintedIcon icon, const QColor& color, int size = 24);

}  // namespace zandel
