// Using a window as a person does without a mouse, or with a wheel: a real
// wheel turn over a control, and a walk through the window with Tab that
// says where its order or what a screen reader hears goes wrong.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <string>

#include "app/accessible_names.h"

namespace zandel::testing {

// One notch of the wheel over the middle of `over`, delivered as the window
// system delivers it: to the widget under the pointer, passed up to its
// parents while they ignore it. Negative `angle` scrolls down.
inline void rollWheel(QWidget* over, int angle = -120) {
  QWidget* window = over->window();
  const QPointF local = over->mapTo(window, over->rect().center());
  QWheelEvent wheel(local, window->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  QApplication::instance()->notify(window->windowHandle(), &wheel);
}

// Presses Tab in the active `window`, starting with nothing focused, until
// the focus comes back to the first stop; the stops in their order.
inline QList<QWidget*> tabWalk(QWidget* window, int limit = 500) {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QList<QWidget*> stops;
  for (int i = 0; i < limit; ++i) {
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at ? at : window, Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (!now || (!stops.isEmpty() && now == stops.first())) break;
    stops << now;
  }
  return stops;
}

// Whether `next` comes after `previous` for a reader: inside it, or, where
// the two part (their ancestors under the lowest widget they share), below
// it or on its line to its right.
inline bool readsAfter(QWidget* previous, QWidget* next) {
  if (previous->isAncestorOf(next)) return true;
  QWidget* shared = previous->parentWidget();
  while (shared && !shared->isAncestorOf(next)) shared = shared->parentWidget();
  if (!shared) return false;
  const auto under = [shared](QWidget* w) {
    while (w->parentWidget() != shared) w = w->parentWidget();
    return w->geometry();
  };
  const QRect a = under(previous);
  const QRect b = under(next);
  const bool below = b.top() >= a.center().y();
  const bool sameLineRight = b.top() < a.center().y() && b.bottom() > a.top() && b.left() > a.left();
  return below || sameLineRight;
}

// Roles a person can work with; a stop read as a bare pane or client area
// says nothing of what it does.
inline bool sensibleRole(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Animation:
    case QAccessible::Document:
      return true;
    default:
      return false;
  }
}

inline QString describe(QWidget* w) {
  return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
         QStringLiteral(" \"") + spokenName(w) + u'"';
}

// One line per problem of a Tab walk through `window`: a stop out of reading
// order, a stop without a human name, a stop without a sensible role; empty
// when the window reads well. `minimumStops` guards against a walk that
// never got going.
inline std::string tabWalkProblems(QWidget* window, int minimumStops = 2) {
  const QList<QWidget*> stops = tabWalk(window);
  QStringList problems;
  if (stops.size() < minimumStops) problems << QStringLiteral("only %1 stops").arg(stops.size());
  static const QRegularExpression words(QStringLiteral("[\\p{L}\\p{N}]"));
  for (qsizetype i = 0; i < stops.size(); ++i) {
    QWidget* stop = stops[i];
    const QString name = spokenName(stop);
    if (!words.match(name).hasMatch() || looksLikeIdentifier(name)) problems << describe(stop) + ": no human name";
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
    if (!face || !sensibleRole(face->role())) {
      problems << describe(stop) + QStringLiteral(": role %1").arg(face ? int(face->role()) : -1);
    }
    if (i > 0 && !readsAfter(stops[i - 1], stop)) {
      problems << describe(stops[i - 1]) + QStringLiteral(" -> ") + describe(stop) + QStringLiteral(": goes back");
    }
  }
  return problems.join(u'\n').toStdString();
}

}  // namespace zandel::testing
