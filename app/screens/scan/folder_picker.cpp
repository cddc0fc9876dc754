/*
 * Opens a folder dialog without blocking and resumes the waiting coroutine once it is finished.
 */
#include "screens/scan/folder_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace zandel {

QCoro::Task<std::optional<QString>> SystemFolderPicker::pickFolder(QWidget* parent, QString title) {
  QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await std::move(finished);
  // The window may have been destroyed during the wait and have taken the dialog with it.
  if (!dialog) co_return std::nullopt;
  // Deletion waits for the event loop, so the dialog can still be read below.
  dialog->deleteLater();
  if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
  co_return std::optional<QString>(dialog->selectedFiles().first());
}

}  // namespace zandel
