#include "widgets/file_dialogs.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QTimer>

#include "shell/dialogs.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

FileDialogs*& replacement() {
  static FileDialogs* dialogs = nullptr;
  return dialogs;
}

// The icons of the dialog's lists and side bar, from the program's one set.
class DialogIcons : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override {
    switch (type) {
      case Computer:
      case Drive:
      case Network:
        return shown(MaterialIcon::hardDrive);
      case Trashcan:
        return shown(MaterialIcon::deleteOutline);
      case Desktop:
      case Folder:
        return shown(MaterialIcon::folder);
      case File:
        break;
    }
    return shown(MaterialIcon::description);
  }

  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    if (info.isDir()) {
      return info.absoluteFilePath() == QDir::homePath() ? shown(MaterialIcon::home) : icon(Folder);
    }
    const QByteArray suffix = info.suffix().toLower().toLatin1();
    return QImageReader::supportedImageFormats().contains(suffix) ? shown(MaterialIcon::photo) : icon(File);
  }

 private:
  static QIcon shown(MaterialIcon icon) { return materialIcon(icon, &ColorScheme::onSurfaceVariant); }
};

// Where no desktop dialog is offered, Qt's own dialog is shown: it gets the
// program's icons in place of the style's stock ones once its widgets exist.
class WidgetDialogIcons : public QObject {
 public:
  explicit WidgetDialogIcons(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) {
    dialog->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && event->type() == QEvent::Show && !dialog_->testAttribute(Qt::WA_DontShowOnScreen)) {
      apply();
    }
    return false;
  }

 private:
  void apply() {
    static DialogIcons icons;
    if (dialog_->iconProvider() != &icons) dialog_->setIconProvider(&icons);
    const std::pair<const char*, MaterialIcon> buttons[] = {
        {"backButton", MaterialIcon::arrowBack},       {"forwardButton", MaterialIcon::arrowForward},
        {"toParentButton", MaterialIcon::arrowUpward}, {"newFolderButton", MaterialIcon::createNewFolder},
        {"listModeButton", MaterialIcon::viewList},    {"detailModeButton", MaterialIcon::tableRows},
    };
    for (const auto& [name, icon] : buttons) {
      if (auto* button = dialog_->findChild<QAbstractButton*>(QString::fromLatin1(name))) {
        button->setIcon(materialIcon(icon, &ColorScheme::onSurface));
      }
    }
  }

  QFileDialog* dialog_;
};

// Gives the keyboard back to the window a dialog came from. Closed with
// Enter while its completion list is up (a folder typed by name), the dialog
// leaves Qt with no active window although the window system has given the
// focus back, and no key reaches the window until it is activated again.
void giveKeyboardBack(QWidget* window) {
  if (!window || !window->isVisible() || QApplication::activeWindow() || QApplication::activeModalWidget()) return;
  if (QGuiApplication::focusWindow() == window->windowHandle()) {
    QApplication::setActiveWindow(window);
  } else {
    window->activateWindow();
  }
}

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog* dialog) {
  QPointer<QFileDialog> guard(dialog);
  QPointer<QWidget> window(dialog->parentWidget());
  new WidgetDialogIcons(dialog);
  const int result = co_await showDialog(dialog);
  // Once the closing's own events are done.
  if (window) QTimer::singleShot(0, window, [window] { giveKeyboardBack(window); });
  if (result != QDialog::Accepted || !guard) co_return std::nullopt;
  const QStringList chosen = guard->selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) co_return std::nullopt;
  co_return chosen.first();
}

}  // namespace

QString FileDialogs::startFolder(QStandardPaths::StandardLocation location) {
  const QString folder = QStandardPaths::writableLocation(location);
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

QCoro::Task<std::optional<QString>> FileDialogs::pickFolder(QWidget* parent, QString title) {
  auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  dialog->setDirectory(startFolder(QStandardPaths::PicturesLocation));
  co_return co_await runFileDialog(dialog);
}

QCoro::Task<std::optional<QString>> FileDialogs::saveFile(QWidget* parent, QString title, QString suggestedName) {
  auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDirectory(startFolder(QStandardPaths::DocumentsLocation));
  dialog->selectFile(suggestedName);
  co_return co_await runFileDialog(dialog);
}

FileDialogs& FileDialogs::current() {
  static FileDialogs platform;
  return replacement() ? *replacement() : platform;
}

void FileDialogs::setForTesting(FileDialogs* dialogs) { replacement() = dialogs; }

}  // namespace zandel
