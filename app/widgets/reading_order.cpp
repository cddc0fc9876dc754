/*
 * Turns a widget tree into the flat list of widgets that Tab visits. read() gathers the pieces of
 * one block, sorts them into lines and appends them, descending into each piece that is itself a
 * block before going on, so a block's insides stay together. Positions come from the current
 * geometry, so the result holds for the layout at the time of the call.
 */
#include "widgets/reading_order.h"

#include <QAbstractScrollArea>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace zandel {
namespace {

constexpr char kBlockProperty[] = "zandelReadingBlock";

struct Piece {
  QWidget* widget;
  QRect rect;  // in the block being read
  bool block;
};

bool readAsBlock(const QWidget* widget) {
  return qobject_cast<const QAbstractScrollArea*>(widget) || widget->property(kBlockProperty).toBool();
}

bool holdsTabStops(const QWidget* widget) {
  const QList<QWidget*> inside = widget->findChildren<QWidget*>();
  return std::any_of(inside.begin(), inside.end(), [widget](const QWidget* child) {
    return !child->isWindow() && takesTabFocus(child) && child->isVisibleTo(widget);
  });
}

// The pieces under `parent`, placed in `block`'s coordinates.
void gather(QWidget* parent, QWidget* block, QList<Piece>& pieces) {
  for (QObject* object : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->isWindow() || widget->isHidden()) continue;
    // mapTo() needs `block` to be an ancestor of `widget`, which holds because the recursion
    // starts at the block.
    const QRect rect(widget->mapTo(block, QPoint(0, 0)), widget->size());
    if (readAsBlock(widget) || (takesTabFocus(widget) && holdsTabStops(widget))) {
      pieces.append({widget, rect, true});
    } else if (takesTabFocus(widget)) {
      pieces.append({widget, rect, false});
    } else {
      // A plain container is no piece of its own; its children are sorted among the block's other
      // pieces.
      gather(widget, block, pieces);
    }
  }
}

// Lines from the top; a piece that starts above the middle of a line's first
// piece belongs to that line.
void sortIntoLines(QList<Piece>& pieces, bool rightToLeft) {
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
  });
  auto lineStart = pieces.begin();
  while (lineStart != pieces.end()) {
    // A first piece with top 10 and height 40 has its middle at 29: a piece with top 25 joins the
    // line, one with top 30 starts the next.
    const int middle = lineStart->rect.center().y();
    auto lineEnd =
        std::find_if(lineStart + 1, pieces.end(), [middle](const Piece& p) { return p.rect.top() > middle; });
    std::stable_sort(lineStart, lineEnd, [rightToLeft](const Piece& a, const Piece& b) {
      return rightToLeft ? a.rect.right() > b.rect.right() : a.rect.left() < b.rect.left();
    });
    lineStart = lineEnd;
  }
}

void read(QWidget* block, bool rightToLeft, QList<QWidget*>& order) {
  QList<Piece> pieces;
  gather(block, block, pieces);
  sortIntoLines(pieces, rightToLeft);
  for (const Piece& piece : pieces) {
    // A focusable block comes before its own insides.
    if (takesTabFocus(piece.widget)) order.append(piece.widget);
    if (piece.block) read(piece.widget, rightToLeft, order);
  }
}

}  // namespace

void setReadingBlock(QWidget* widget) { widget->setProperty(kBlockProperty, true); }

bool takesTabFocus(const QWidget* widget) {
  // With a focus proxy the focus goes to the proxy, which is judged for itself.
  return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

QList<QWidget*> readingOrder(QWidget* root) {
  QList<QWidget*> order;
  if (root) read(root, root->isRightToLeft(), order);
  return order;
}

}  // namespace zandel
