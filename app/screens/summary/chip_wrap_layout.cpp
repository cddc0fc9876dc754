/*
 * Flows layout items from left to right and starts a new line when the next item would overrun the
 * width. One routine, arrange, both measures and places: heightForWidth runs it without applying,
 * setGeometry runs it with applying, so the reported height and the real placement agree. Items
 * are kept in insertion order and owned by the layout.
 */
#include "screens/summary/chip_wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace zandel {

ChipWrapLayout::ChipWrapLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// Frees the layout items left in the list; deleting an item that wraps a widget leaves the widget
// to its parent.
ChipWrapLayout::~ChipWrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void ChipWrapLayout::setCentred(bool centred) {
  if (centred_ == centred) return;
  centred_ = centred;
  invalidate();
}

void ChipWrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* ChipWrapLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// Lines can shrink to a single item, so the largest item sets the minimum.
QSize ChipWrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

// The preferred size is everything on one line.
QSize ChipWrapLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    width += item->sizeHint().width() + (width > 0 ? gap_ : 0);
    height = std::max(height, item->sizeHint().height());
  }
  return {width, height};
}

void ChipWrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int ChipWrapLayout::arrange(const QRect& rect, bool apply) const {
  struct Line {
    QList<QLayoutItem*> items;
    int width = 0;
    int height = 0;
  };
  QList<Line> lines(1);
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    const int width = std::min(hint.width(), rect.width());
    Line& line = lines.last();
    // With width 100, gap 8 and three items 40 wide, the second fits (40 + 8 + 40 = 88) and the
    // third wraps (88 + 8 + 40 = 136). An item on an empty line stays there, however wide it is.
    if (!line.items.isEmpty() && line.width + gap_ + width > rect.width()) lines.append(Line{});
    Line& target = lines.last();
    target.width += (target.items.isEmpty() ? 0 : gap_) + width;
    target.height = std::max(target.height, hint.height());
    target.items.append(item);
  }
  int y = rect.y();
  for (const Line& line : lines) {
    if (line.items.isEmpty()) continue;
    int x = rect.x() + (centred_ ? std::max(0, (rect.width() - line.width) / 2) : 0);
    for (QLayoutItem* item : line.items) {
      const QSize hint = item->sizeHint();
      const int width = std::min(hint.width(), rect.width());
      if (apply) item->setGeometry(QRect(x, y + (line.height - hint.height()) / 2, width, hint.height()));
      x += width + gap_;
    }
    y += line.height + gap_;
  }
  // Takes off the gap added after the last line; with nothing to show the result would be
  // negative, hence the floor at 0.
  return std::max(0, y - rect.y() - gap_);
}

}  // namespace zandel
