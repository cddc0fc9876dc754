/*
 * Places items left to right at their size hints and starts a new line when the next would cross
 * the right edge. arrange() does the walk for both users: heightForWidth() runs it without
 * applying, setGeometry() with, so the measured height and the drawn one come from the same rules.
 * Hidden widgets take no room.
 */
#include "screens/settings/chip_flow_layout.h"

#include <QWidget>

namespace zandel {

ChipFlowLayout::ChipFlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

ChipFlowLayout::~ChipFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void ChipFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* ChipFlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QSize ChipFlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ChipFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int ChipFlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->widget() && item->widget()->isHidden()) continue;
    const QSize hint = item->sizeHint();
    // right() is x + width - 1, hence the + 1: in an area 100 wide with gap 8, widths 60 and 32
    // just fit. An item wider than the area stays on a line still empty.
    if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
      x = area.x();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + gap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace zandel
