/*
 * Runs the real file dialogs without a person: a test starts a pick, waits for the QFileDialog to
 * appear, works it from code, and awaits the result. An accepted dialog gives a path and a
 * rejected one gives nullopt. Awaiting before the dialog has been accepted or rejected would wait
 * for an answer nobody gives. Between them the tests cover the answer, the starting folder, the
 * icons and where the keyboard focus goes afterwards.
 */
#include "widgets/file_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/screens/screen_test_support.h"
#include "support/await.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

using testing::await;
using testing::waitUntil;

// Polls the top-level windows because the dialog belongs to the code under test and no pointer to
// it is handed out. Gives null when none becomes visible in time, so callers assert before using
// it.
QFileDialog* openFileDialog() {
  QFileDialog* found = nullptr;
  waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
    }
    return found != nullptr;
  });
  return found;
}

TEST(FileDialogs, ThePlatformDialogsGiveTheChosenPathOrNothing) {
  QTemporaryDir folder;
  QWidget window;
  window.show();
  FileDialogs& dialogs = FileDialogs::current();

  auto picking = dialogs.pickFolder(&window, QStringLiteral("Choose"));
  QFileDialog* picker = openFileDialog();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Choose"));
  EXPECT_EQ(picker->fileMode(), QFileDialog::Directory);
  picker->setDirectory(folder.path());
  picker->selectFile(folder.path());
  // QFileDialog::accept is protected, but as a slot it can still be invoked by name.
  QMetaObject::invokeMethod(picker, "accept");
  const std::optional<QString> chosen = await(std::move(picking));
  ASSERT_TRUE(chosen.has_value());
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link, which would make two spellings of one folder differ.
  EXPECT_EQ(QDir(*chosen).canonicalPath(), QDir(folder.path()).canonicalPath());

  auto saving = dialogs.saveFile(&window, QStringLiteral("Save"), QStringLiteral("report.txt"));
  QFileDialog* saver = openFileDialog();
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->acceptMode(), QFileDialog::AcceptSave);
  saver->reject();
  EXPECT_EQ(await(std::move(saving)), std::nullopt);
}

// With no Pictures folder the picker opens in the home folder, never in the
// program's working folder; and Qt's own dialog shows the program's icons.
TEST(FileDialogs, TheFolderPickerOpensInPicturesElseHomeWithTheProgramsIcons) {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Guards the recursive removal below: a Pictures path outside the home folder stops the test
  // before anything is deleted.
  ASSERT_TRUE(pictures.startsWith(QDir::homePath())) << "the test's private home";
  QDir(pictures).removeRecursively();
  QWidget window;
  window.show();
  // The missing folder comes first because Pictures has just been removed; the second round
  // creates it.
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "with Pictures" : "without Pictures");
    if (exists) {
      ASSERT_TRUE(QDir().mkpath(pictures));
    }
    const QString expected = exists ? pictures : QDir::homePath();
    EXPECT_EQ(FileDialogs::startFolder(QStandardPaths::PicturesLocation), expected);

    auto picking = FileDialogs::current().pickFolder(&window, QStringLiteral("Choose"));
    QFileDialog* picker = openFileDialog();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->directory().absolutePath(), QDir(expected).absolutePath());
    ASSERT_NE(picker->iconProvider(), nullptr);
    EXPECT_TRUE(isMaterialIcon(picker->iconProvider()->icon(QAbstractFileIconProvider::Folder)));
    EXPECT_TRUE(isMaterialIcon(picker->iconProvider()->icon(QFileInfo(QDir::homePath()))));
    const QList<QAbstractButton*> buttons = picker->findChildren<QAbstractButton*>();
    int iconButtons = 0;
    for (QAbstractButton* button : buttons) {
      // Text-only buttons have no icon to check and must not count towards the minimum below.
      if (button->icon().isNull()) continue;
      ++iconButtons;
      EXPECT_TRUE(isMaterialIcon(button->icon())) << button->objectName().toStdString();
    }
    EXPECT_GE(iconButtons, 4) << "back, forward, up, new folder";
    picker->reject();
    EXPECT_EQ(await(std::move(picking)), std::nullopt);
  }
  QDir(pictures).removeRecursively();
}

// A folder chosen by typing its name and Enter: the window the dialog came
// from has the keyboard again afterwards, on the control that had it.
TEST(FileDialogs, AfterAFolderIsTypedAndEnteredTheWindowHasTheKeyboardAgain) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Trip")));
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("Add"), &window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Gives the window a known focused control before the dialog opens, so there is a definite place
  // for the focus to return to.
  button->setFocus();

  auto picking = FileDialogs::current().pickFolder(&window, QStringLiteral("Choose"));
  QFileDialog* picker = openFileDialog();
  ASSERT_NE(picker, nullptr);
  picker->setDirectory(folder.path());
  ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
  auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("Trip"));
  // Enter goes to the completion list that offers the name.
  QCompleter* completer = name->completer();
  ASSERT_NE(completer, nullptr);
  // Qt's file system model lists a folder in the background, so the first completion may find no
  // names yet. Asking again on each poll opens the list once the folder has been read.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    completer->complete();
    return completer->popup()->isVisible();
  }));
  QTest::keyClick(completer->popup(), Qt::Key_Return);
  const std::optional<QString> chosen = await(std::move(picking));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QFileInfo(*chosen).fileName(), QStringLiteral("Trip"));
  // Activation comes from the window system some time after the dialog closes, so it is waited
  // for. The focus widget is checked after it, since it is null while no window of the program is
  // active.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
  EXPECT_EQ(QApplication::focusWidget(), button);
}

}  // namespace
}  // namespace zandel
