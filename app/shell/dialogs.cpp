/*
 * Shows dialogs that a coroutine can await and builds the two-button confirmation. `confirm` makes
 * the dialog and gives it to `showDialog`, which waits through `awaitDialog` and then schedules
 * the deletion. Inside the wait, `DialogOutcome` folds the dialog's end and its destruction into
 * one signal, so the coroutine resumes in both cases.
 */
#include "shell/dialogs.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace zandel {

namespace {

// Ends the wait for a dialog: its result, or a refusal when the dialog is
// deleted while it is open.
class DialogOutcome : public QObject {
  Q_OBJECT

 public:
  explicit DialogOutcome(QDialog* dialog) {
    connect(dialog, &QDialog::finished, this, &DialogOutcome::ended);
    // Deletion, say along with the parent, need not emit `finished`; without this line the awaiter
    // could stay suspended.
    connect(dialog, &QObject::destroyed, this, [this] { emit ended(QDialog::Rejected); });
  }

 signals:
  void ended(int result);
};

}  // namespace

QCoro::Task<int> awaitDialog(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // Window modality blocks the parent's window; with no parent the whole application is blocked
  // instead.
  dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  auto outcome = std::make_unique<DialogOutcome>(dialog);
  // The task starts at once and connects to the signal, so it must come before `open()` to catch
  // an early end.
  auto ended = qCoro(outcome.get(), &DialogOutcome::ended);
  dialog->open();
  const int result = co_await ended;
  co_return result;
}

QCoro::Task<int> showDialog(QDialog* dialog) {
  QPointer<QDialog> guard(dialog);
  auto answer = awaitDialog(dialog);
  const int result = co_await answer;
  // Null when the dialog was deleted while open, so it is not deleted twice.
  if (guard) guard->deleteLater();
  co_return result;
}

QDialog* makeConfirmDialog(QWidget* parent, const ConfirmSetup& setup) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(setup.objectName);
  dialog->setWindowTitle(setup.title);
  auto* layout = new QVBoxLayout(dialog);
  if (!setup.title.isEmpty()) {
    auto* title = new QLabel(setup.title, dialog);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    title->setWordWrap(true);
    layout->addWidget(title);
  }
  auto* text = new QLabel(setup.text, dialog);
  text->setWordWrap(true);
  text->setMinimumWidth(320);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(dialog);
  auto* cancel = buttons->addButton(setup.cancelLabel, QDialogButtonBox::RejectRole);
  cancel->setObjectName(setup.cancelObjectName);
  auto* ok = buttons->addButton(setup.confirmLabel, QDialogButtonBox::AcceptRole);
  ok->setObjectName(setup.confirmObjectName);
  // A destructive confirmation is never the default: Enter must not delete.
  ok->setAutoDefault(!setup.destructive);
  ok->setDefault(!setup.destructive);
  // Push buttons in a dialog are auto-default unless told otherwise; switched off here, a focused
  // cancel button leaves Enter to the confirming one.
  cancel->setAutoDefault(setup.destructive);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (setup.destructive) cancel->setFocus();
  return dialog;
}

QCoro::Task<bool> confirm(QWidget* parent, ConfirmSetup setup) {
  QDialog* dialog = makeConfirmDialog(parent, setup);
  auto shown = showDialog(dialog);
  const int result = co_await shown;
  co_return result == QDialog::Accepted;
}

}  // namespace zandel

#include "dialogs.moc"
