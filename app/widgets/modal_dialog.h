// A modal title/text/buttons dialog awaited from a coroutine, whose controls
// carry automation identifiers.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QDialog;
class QWidget;
class QPushButton;

namespace zandel {

struct DialogButton {
  QString label;
  QString objectName;
  int result = 0;
  enum class Style { text, filled, danger } style = Style::text;
  bool focused = false;
};

struct DialogSetup {
  QString objectName;
  QString title;
  QString text;
  QList<DialogButton> buttons;  // left to right
  int maxTextWidth = 420;
};

// A dialog owned by `parent`'s window; the buttons close it with their result.
QDialog* makeChoiceDialog(QWidget* parent, const DialogSetup& setup);

// `makeChoiceDialog` and `showDialog` in one (Escape or the window's close
// button: 0).
QCoro::Task<int> askChoice(QWidget* parent, DialogSetup setup);

// Gives a dialog its own raised surface and outline, so it stands out from
// the page also where no window manager frames it; follows theme switches.
void styleDialogSurface(QDialog* dialog);

// Styles a push button as the kit's filled button, in the error colours when
// `danger`.
void styleFilledButton(QPushButton* button, bool danger = false);

}  // namespace zandel
