/*
 * Filters the events of the whole application and turns some of them into focus moves, button
 * clicks or ignored wheel events. install() creates the one filter object, and eventFilter()
 * offers a key press first to pressFocusedButton and then to followTab, which ends in moveFocus.
 * moveFocus and moveFocusOutOf both take their order from readingOrder(). A layer that keeps the
 * keyboard is marked by a dynamic property on the widget itself, which focusTrapOf looks up at
 * each move.
 */
#include "widgets/desktop_input_rules.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include "widgets/reading_order.h"
#include "widgets/scrolls_to_controls.h"

namespace zandel {
namespace {

constexpr char kTrapProperty[] = "zandelFocusTrap";

// Becomes null when qApp deletes the filter, so installed() then answers false and install() can
// work again.
QPointer<DesktopInputRules>& theRules() {
  static QPointer<DesktopInputRules> rules;
  return rules;
}

// A control that changes its value under the wheel.
bool changesUnderWheel(const QWidget* widget) {
  // A QScrollBar is also a QAbstractSlider, so it has to be ruled out before the casts below.
  if (qobject_cast<const QScrollBar*>(widget)) return false;
  return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget);
}

// Such a control takes focus by click or Tab, never by the wheel.
void takeFocusBeforeWheel(QWidget* widget) {
  // Only exactly WheelFocus is replaced; a control set to NoFocus or TabFocus keeps its policy.
  if (changesUnderWheel(widget) && widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
}

// A text being edited takes Tab as a character.
bool wantsTabItself(const QWidget* widget) {
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->tabChangesFocus() && !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
    return !plain->tabChangesFocus() && !plain->isReadOnly();
  }
  return false;
}

// For popups and file dialogs followTab returns false, which leaves Tab to Qt's own handling.
bool followsReadingOrder(const QWidget* window) {
  return window->windowType() != Qt::Popup && !qobject_cast<const QFileDialog*>(window);
}

// The keypad modifier is always let through, because Enter on the numeric keypad carries it.
bool isPlainKey(const QKeyEvent* key, Qt::KeyboardModifiers allowed) {
  return (key->modifiers() & ~(allowed | Qt::KeypadModifier)) == Qt::NoModifier;
}

// Enter on the focused button presses it; check boxes and radio buttons keep
// Enter for the dialog they sit in.
bool pressFocusedButton(QObject* watched, const QKeyEvent* key) {
  // A held key sends auto-repeat presses; skipping them gives one click for one hold.
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !isPlainKey(key, {}) || key->isAutoRepeat()) {
    return false;
  }
  auto* button = qobject_cast<QAbstractButton*>(watched);
  // A key press that a child ignores travels up to its parents and passes the filter again, so a
  // button without the focus must not react.
  if (!button || button != QApplication::focusWidget() || qobject_cast<QCheckBox*>(button) ||
      qobject_cast<QRadioButton*>(button) || !button->isEnabled() || !button->isVisible()) {
    return false;
  }
  button->click();
  return true;
}

// Qt reports Shift+Tab as Key_Backtab with Shift still set, hence the modifier allowed for the
// backward case only.
bool followTab(QObject* watched, const QKeyEvent* key) {
  const bool forward = key->key() == Qt::Key_Tab && isPlainKey(key, {});
  const bool backward = key->key() == Qt::Key_Backtab && isPlainKey(key, Qt::ShiftModifier);
  if (!forward && !backward) return false;
  auto* receiver = qobject_cast<QWidget*>(watched);
  if (!receiver) return false;
  QWidget* window = receiver->window();
  QWidget* focus = QApplication::focusWidget();
  // Only where the key arrives first: at the focused control, else the window.
  if (receiver != (focus ? focus : window) || !followsReadingOrder(window)) return false;
  if (focus && wantsTabItself(focus)) return false;
  // The result is not used: the key is consumed even when no control could take the focus, so Qt's
  // own tab order does not step in.
  DesktopInputRules::moveFocus(window, forward);
  return true;
}

}  // namespace

DesktopInputRules::DesktopInputRules(QObject* parent) : QObject(parent) {}

void DesktopInputRules::install() {
  if (theRules() || !qApp) return;
  theRules() = new DesktopInputRules(qApp);
  qApp->installEventFilter(theRules());
  // Widgets polished before the filter existed will not pass through the Polish case, so they are
  // handled here.
  for (QWidget* widget : QApplication::allWidgets()) takeFocusBeforeWheel(widget);
}

bool DesktopInputRules::installed() { return !theRules().isNull(); }

void DesktopInputRules::setFocusTrap(QWidget* layer) { layer->setProperty(kTrapProperty, true); }

QWidget* DesktopInputRules::focusTrapOf(const QWidget* window) {
  if (!window) return nullptr;
  // Only direct children of the window count, so a trap layer nested deeper is not found.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->property(kTrapProperty).toBool() && child->isVisible()) return child;
  }
  return nullptr;
}

bool DesktopInputRules::moveFocus(QWidget* window, bool forward) {
  QWidget* root = focusTrapOf(window);
  if (!root) root = window;
  const QList<QWidget*> order = readingOrder(root);
  if (order.isEmpty()) return false;
  QWidget* focus = QApplication::focusWidget();
  qsizetype at = -1;
  // Climbs from the focus to its nearest ancestor in the order, so focus on an inner part of a
  // control counts as that control.
  for (QWidget* w = focus; w && at < 0; w = w->parentWidget()) at = order.indexOf(w);
  const qsizetype count = order.size();
  // With no place in the order, the first step lands on index 0 going forward and on count - 1
  // going backward.
  if (at < 0) at = forward ? -1 : count;
  for (qsizetype step = 1; step <= count; ++step) {
    // C++ keeps the sign in %, hence the second modulo: of 3 controls, one step back from index 0
    // gives (-1 + 3) % 3 = 2.
    QWidget* next = order.at(((at + (forward ? step : -step)) % count + count) % count);
    if (next == focus || !next->isVisible() || !next->isEnabled()) continue;
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    bringIntoView(next);
    return true;
  }
  return false;
}

void DesktopInputRules::bringIntoView(QWidget* widget) {
  // Goes on to the window after the first match, so nested scroll areas are adjusted from the
  // inside out.
  for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
      scroll->ensureWidgetVisible(widget, 16, 16);
    } else if (auto* own = dynamic_cast<ScrollsToControls*>(w)) {
      own->ensureWidgetVisible(widget);
    }
  }
}

void DesktopInputRules::moveFocusOutOf(QWidget* leaving) {
  QWidget* focus = QApplication::focusWidget();
  if (!leaving || !focus || (focus != leaving && !leaving->isAncestorOf(focus))) return;
  // Takes the order of the whole window and, unlike moveFocus, does not look for a trap layer.
  const QList<QWidget*> order = readingOrder(leaving->window());
  const auto usable = [leaving](QWidget* w) {
    return w != leaving && !leaving->isAncestorOf(w) && w->isVisible() && w->isEnabled();
  };
  const qsizetype at = order.indexOf(focus);
  if (at >= 0) {
    // There is no wrapping: in the order A, B, C, D with B and C inside `leaving` and the focus on
    // B, D is tried first and then A.
    for (qsizetype i = at + 1; i < order.size(); ++i) {
      if (usable(order.at(i))) return order.at(i)->setFocus(Qt::OtherFocusReason);
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
      if (usable(order.at(i))) return order.at(i)->setFocus(Qt::OtherFocusReason);
    }
  }
  // Reached when the focused widget is not in the order itself or no control outside `leaving` is
  // usable.
  focus->clearFocus();
}

bool DesktopInputRules::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
      if (watched->isWidgetType()) takeFocusBeforeWheel(static_cast<QWidget*>(watched));
      break;
    case QEvent::Wheel:
      // Ignored and filtered: the wheel goes on to the page around it.
      if (watched->isWidgetType() && changesUnderWheel(static_cast<QWidget*>(watched)) &&
          !static_cast<QWidget*>(watched)->hasFocus()) {
        event->ignore();
        return true;
      }
      break;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (pressFocusedButton(watched, key) || followTab(watched, key)) return true;
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zandel
