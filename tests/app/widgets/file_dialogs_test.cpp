#include "widgets/file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>

#include "app/screens/screen_test_support.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;
using testing::waitUntil;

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
  QMetaObject::invokeMethod(picker, "accept");
  const std::optional<QString> chosen = await(std::move(picking));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QDir(*chosen).canonicalPath(), QDir(folder.path()).canonicalPath());

  auto saving = dialogs.saveFile(&window, QStringLiteral("Save"), QStringLiteral("report.txt"));
  QFileDialog* saver = openFileDialog();
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->acceptMode(), QFileDialog::AcceptSave);
  saver->reject();
  EXPECT_EQ(await(std::move(saving)), std::nullopt);
}

}  // namespace
}  // namespace zandel
