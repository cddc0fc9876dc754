// Dialogs a coroutine awaits: window-modal, and a refusal by Escape or by
// closing the window counts as Rejected.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QDialog;
class QWidget;

namespace zandel {

// Shows `dialog` window-modal and completes with its result code; a dialog
// deleted while it is open answers Rejected. The caller keeps the dialog.
QCoro::Task<int> awaitDialog(QDialog* dialog);
// `awaitDialog`, then the dialog is deleted (later, so the caller may still
// read it right after the answer).
QCoro::Task<int> showDialog(QDialog* dialog);

struct ConfirmSetup {
  QString title;
  QString text;
  QString confirmLabel;
  QString cancelLabel;
  QString objectName;         // the dialog's identifier
  QString confirmObjectName;  // the confirming button's identifier
  QString cancelObjectName;   // the cancelling button's identifier
  bool destructive = false;   // the cancel button takes the focus
};

// A dialog with a text and two buttons; true when the person confirmed.
QCoro::Task<bool> confirm(QWidget* parent, ConfirmSetup setup);

// The dialog made by `confirm`, before it is shown (for tests and for callers
// that add to it).
QDialog* makeConfirmDialog(QWidget* parent, const ConfirmSetup& setup);

}  // namespace zandel
