#include "widgets/file_dialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include "shell/dialogs.h"

namespace zandel {
namespace {

FileDialogs*& replacement() {
  static FileDialogs* dialogs = nullptr;
  return dialogs;
}

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog* dialog) {
  QPointer<QFileDialog> guard(dialog);
  const int result = co_await showDialog(dialog);
  if (result != QDialog::Accepted || !guard) co_return std::nullopt;
  const QStringList chosen = guard->selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) co_return std::nullopt;
  co_return chosen.first();
}

}  // namespace

QCoro::Task<std::optional<QString>> FileDialogs::pickFolder(QWidget* parent, QString title) {
  auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
  co_return co_await runFileDialog(dialog);
}

QCoro::Task<std::optional<QString>> FileDialogs::saveFile(QWidget* parent, QString title, QString suggestedName) {
  auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  dialog->selectFile(suggestedName);
  co_return co_await runFileDialog(dialog);
}

FileDialogs& FileDialogs::current() {
  static FileDialogs platform;
  return replacement() ? *replacement() : platform;
}

void FileDialogs::setForTesting(FileDialogs* dialogs) { replacement() = dialogs; }

}  // namespace zandel
