// The order a person reads a window in, which is the order Tab follows: top
// to bottom, and along a line in the direction of the text. Some widgets are
// read as one piece where they stand, their insides in the same order: a
// scroll area (its content may reach above its own top), a widget marked as
// a block (a photo card, a column beside another), and a focusable widget
// with focusable controls inside (a row that opens, with its buttons).
#pragma once

#include <QList>

class QWidget;

namespace zandel {

// Marks `widget` to be read as one piece.
void setReadingBlock(QWidget* widget);

// Whether Tab can land on `widget` by its focus policy, disabled or not.
bool takesTabFocus(const QWidget* widget);

// The widgets under `root` that Tab can land on, shown ones only, in reading
// order; disabled ones keep their place.
QList<QWidget*> readingOrder(QWidget* root);

}  // namespace zandel
