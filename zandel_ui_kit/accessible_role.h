// A role for a widget Qt would read as something else: a tab drawn as a
// checkable button (read as a check box), the row of such tabs, a painted
// label, a label that is a link, a drawn button. The widget keeps its name
// (a button's or a label's text when it has none); a button or a link can be
// pressed.
#pragma once

#include <QAccessible>

class QWidget;

namespace zandel {

// Set before the widget is first read (in its constructor).
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace zandel
