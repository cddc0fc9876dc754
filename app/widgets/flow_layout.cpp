/*
 * Arranges items in wrapping rows, with one routine that both measures and places them.
 * `heightForWidth` runs `doLayout` without moving anything and `setGeometry` runs it again to
 * place the items, so the height reported for a width is the height the rows then take. The items
 * stay in one list in the order they were added, and the layout deletes those still in it when it
 * is destroyed.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace zandel {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), hSpacing_(horizontalSpacing), vSpacing_(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return int(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Hands the item over to the caller, who must then delete it. The null past the end is what stops
// the destructor's loop.
QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  // A row can shrink to a single item, so the widest item sets the least width.
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One row wide: the width every item would take side by side.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    if (width > 0) width += hSpacing_;
    width += item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, true);
}

void FlowLayout::setCentred(bool centred) {
  if (centred_ == centred) return;
  centred_ = centred;
  invalidate();
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int y = area.y();
  int rowHeight = 0;
  QList<QLayoutItem*> row;
  int rowWidth = 0;
  // Places the gathered row, each item centred on the row's height; centred
  // rows share out the width left over.
  const auto placeRow = [&] {
    if (apply) {
      int x = area.x() + (centred_ ? std::max(0, (area.width() - rowWidth) / 2) : 0);
      for (QLayoutItem* item : row) {
        const QSize hint = item->sizeHint();
        const int width = std::min(hint.width(), area.width());
        item->setGeometry(QRect(QPoint(x, y + (rowHeight - hint.height()) / 2), QSize(width, hint.height())));
        x += hint.width() + hSpacing_;
      }
    }
    row.clear();
    rowWidth = 0;
  };
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // `right()` is the last pixel inside, so adding 1 gives the edge. With spacing 8 in a width of
    // 100, items of 40 and 50 need 98 and share a row, while 40 and 60 need 108 and wrap. An item
    // wider than the area takes a row of its own, cut to the area's width.
    if (!row.isEmpty() && area.x() + rowWidth + hSpacing_ + hint.width() > area.right() + 1) {
      placeRow();
      y += rowHeight + vSpacing_;
      rowHeight = 0;
    }
    rowWidth += (row.isEmpty() ? 0 : hSpacing_) + std::min(hint.width(), area.width());
    row.append(item);
    rowHeight = std::max(rowHeight, hint.height());
  }
  placeRow();
  const QMargins m = contentsMargins();
  // `y` already includes the top margin, so an empty layout returns just the two vertical margins.
  return y + rowHeight - rect.y() + m.bottom();
}

}  // namespace zandel
