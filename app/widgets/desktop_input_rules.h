// How the keyboard and the wheel work in every window of the application, as
// in KDE applications: Tab and Shift+Tab follow reading order
// (`readingOrder`) and bring the control they reach into view; Enter presses
// the focused button; a control that changes a value under the wheel
// (a combo box, a slider, a spin box) takes focus only by click or Tab, and a
// wheel over it while it has no focus scrolls the page instead.
//
// One application-wide event filter, installed once by the root window; a
// screen adds nothing of its own.
#pragma once

#include <QObject>

class QWidget;

namespace zandel {

class DesktopInputRules : public QObject {
  Q_OBJECT

 public:
  // Installs the rules once; later calls do nothing.
  static void install();
  static bool installed();

  // `layer`, while shown, keeps the keyboard: Tab goes round its own
  // controls only (a coach mark over the page).
  static void setFocusTrap(QWidget* layer);
  // The shown layer of `window` that keeps the keyboard, or null.
  static QWidget* focusTrapOf(const QWidget* window);

  // Moves the focus to the next (or previous) control of `window` in reading
  // order and brings it into view; false when no control can take it.
  static bool moveFocus(QWidget* window, bool forward);
  // Scrolls every scroll area around `widget` so that it shows.
  static void bringIntoView(QWidget* widget);
  // When the focus is in `leaving` (about to be hidden or deleted), moves it
  // to the control after `leaving` in reading order, else the one before.
  static void moveFocusOutOf(QWidget* leaving);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit DesktopInputRules(QObject* parent);
};

}  // namespace zandel
