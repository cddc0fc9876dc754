// The few symbols of the commit road, drawn in one colour at any size, so
// they look the same on every desktop whatever its icon theme.
#pragma once

#include <QColor>
#include <QIcon>

namespace zandel {

enum class CommitSymbol { back, cloud, removableDrive, deleteForever };

QIcon commitIcon(CommitSymbol symbol, const QColor& color, int size = 24);

}  // namespace zandel
