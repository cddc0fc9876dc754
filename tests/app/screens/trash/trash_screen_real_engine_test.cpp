// The trash screen over the real engine library and the real trash of a
// private home folder: photos committed through the deletion services are
// found on the screen and restored from it, from the desktop trash and from
// the application's trash after their second drive went away.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "app/app_test_env.h"
#include "app/screens/screen_test_support.h"
#include "app/support/folder_answer.h"
#include "app/support/photo_fixtures.h"
#include "app/support/real_engine.h"
#include "screens/trash/trash_entry_row.h"
#include "screens/trash/trash_screen.h"
#include "services/deletion/delete_commit.h"
#include "services/trash/trash_api.h"
#include "support/await.h"
#include "support/files.h"
#include "support/private_mounts.h"
#include "widgets/file_dialogs.h"

namespace zandel {
namespace {

using testing::await;
using testing::photoFixture;
using testing::readFileBytes;
using testing::RealEngine;
using testing::waitForDialog;
using testing::waitUntil;

// Each test runs the same path: commit a copy of the fixture photo, open the screen, press an
// entry's restore button, then compare the restored bytes with the fixture. The helpers share the
// engine and screen members, so a commit has to come before openScreen(), and clickRestoreOf()
// needs a screen that is already open.
class TrashScreenRealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves the engine empty and TearDown() still runs, which is fine because
    // resetting an empty optional or unique_ptr does nothing.
    if (!QFileInfo::exists(photoFixture(kSnow))) GTEST_SKIP() << "photo fixtures not found";
    testing::useEnglish();
    testing::clearMessages();
    engine.emplace(RealEngine::DesktopTrash::privateHome);
    FileDialogs::setForTesting(&dialogs);
  }
  void TearDown() override {
    // The screen goes first, while the engine and the dialog replacement it may use still exist.
    screen.reset();
    FileDialogs::setForTesting(nullptr);
    engine.reset();
  }

  PhotoDto photoIn(const QString& folder, std::int64_t id) { return testing::fixturePhotoIn(folder, kSnow, id); }
  CommitResult commit(PhotoDto photo) { return testing::commitWithoutConsent({std::move(photo)}); }
  TrashScreen& openScreen() {
    screen = std::make_unique<TrashScreen>(std::make_shared<TrashApi>());
    screen->resize(900, 700);
    screen->show();
    // EXPECT and not ASSERT, because the ASSERT macros need a function returning void.
    EXPECT_TRUE(waitUntil([&] { return !screen->busy(); }, 15000));
    return *screen;
  }
  // Rows are looked up by object name, "entry-" followed by the entry id. A failed assertion
  // leaves only this helper, so the calling test carries on to its next wait.
  void clickRestoreOf(const TrashEntryDto& entry) {
    auto* row = screen->findChild<TrashEntryRow*>(QStringLiteral("entry-") + QString::fromStdString(entry.entryId));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->findChild<QToolButton*>(QStringLiteral("trash.restore")), Qt::LeftButton);
  }

  static inline const QString kSnow = QStringLiteral("jpeg/kphotoalbum/demo/snow.jpg");

  // Members are destroyed in reverse order, so the environment is built first and outlives the
  // rest.
  testing::AppTestEnv env;
  QTemporaryDir photos;
  testing::FolderAnswer dialogs;
  std::optional<RealEngine> engine;
  std::unique_ptr<TrashScreen> screen;
};

TEST_F(TrashScreenRealEngineTest, APhotoInTheDesktopTrashIsFoundAndRestoredFromTheScreen) {
  const PhotoDto snow = photoIn(photos.path(), 1);
  ASSERT_EQ(commit(snow).committed(), 1);
  // The original must be gone, or the byte comparison at the end would pass without any restore.
  ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(snow.path)));

  openScreen();
  ASSERT_EQ(screen->entries().size(), 1u);
  const TrashEntryDto entry = screen->entries()[0];
  EXPECT_TRUE(entry.systemTrash);
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("trash.recycleBinNote"))->isVisibleTo(screen.get()));
  auto* title = screen->findChild<QLabel*>(QStringLiteral("trash.entryTitle"));
  EXPECT_TRUE(waitUntil([&] { return title->toolTip().startsWith(QStringLiteral("snow.jpg\n")); }));

  clickRestoreOf(entry);
  // An empty list alone is not enough: the screen must also have finished its work before the
  // message and the file are checked.
  ASSERT_TRUE(waitUntil([&] { return screen->entries().empty() && !screen->busy(); }, 15000));
  EXPECT_EQ(testing::shownMessageId(screen.get()), QStringLiteral("trash.restoredSnackbar"));
  EXPECT_EQ(readFileBytes(QString::fromStdString(snow.path)), readFileBytes(photoFixture(kSnow)));
}

// Runs itself again in a private mount namespace, where a small tmpfs is the
// second drive; skipped where that is not allowed.
TEST_F(TrashScreenRealEngineTest, APhotoFromASecondDriveThatWentAwayIsRestoredIntoAFolder) {
  if (!testing::insidePrivateMounts()) {
    if (const QString reason = testing::whyNoPrivateMounts(); !reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
    // The name is a string that must match this test's suite and name, so renaming either means
    // changing it here too.
    testing::runInPrivateMounts("TrashScreenRealEngineTest.APhotoFromASecondDriveThatWentAwayIsRestoredIntoAFolder",
                                120000);
    return;
  }

#ifndef _WIN32
  // No desktop trash: the photo goes into the application's trash.
  engine->removeDesktopTrash();
  const QString drive = QDir(QFileInfo(photos.path()).canonicalFilePath()).filePath(QStringLiteral("CARD"));
  ASSERT_TRUE(QDir().mkpath(drive));
  // The mount needs an existing directory, and files written before it would be hidden beneath the
  // tmpfs.
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(drive).constData(), "tmpfs", 0, "size=8m"), 0);
  // A file where the drive's own trash folder would go: no system trash there either.
  testing::writeFileBytes(QDir(drive).filePath(QStringLiteral(".Trash-%1").arg(::getuid())), "not a folder");
  const PhotoDto snow = photoIn(QDir(drive).filePath(QStringLiteral("DCIM")), 2);
  const CommitResult result = commit(snow);
  ASSERT_EQ(result.committed(), 1);
  ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(snow.path)));

  // With no flags the unmount fails while a file on the drive is still open. Once it succeeds the
  // tmpfs content is lost, so the restored bytes can't come from the drive.
  ASSERT_EQ(::umount2(QFile::encodeName(drive).constData(), 0), 0);
  openScreen();
  ASSERT_EQ(screen->entries().size(), 1u);
  const TrashEntryDto entry = screen->entries()[0];
  EXPECT_FALSE(entry.systemTrash);

  QTemporaryDir folder;
  // The folder answer is set before the click, so it is ready when the restore asks for a
  // destination.
  dialogs.folder = folder.path();
  clickRestoreOf(entry);
  QDialog* dialog = waitForDialog(QStringLiteral("trash.driveMissing"));
  ASSERT_NE(dialog, nullptr);
  testing::clickIn(dialog, QStringLiteral("trash.restoreToFolder"));
  ASSERT_TRUE(waitUntil([&] { return screen->entries().empty() && !screen->busy(); }, 15000));
  EXPECT_EQ(testing::shownMessageId(screen.get()), QStringLiteral("trash.restoredToFolderSnackbar"));
  EXPECT_EQ(readFileBytes(QDir(folder.path()).filePath(QStringLiteral("snow.jpg"))),
            readFileBytes(photoFixture(kSnow)));
  // The empty CARD directory is still there after the unmount, so a restore to the old path could
  // have succeeded unnoticed.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(snow.path)));
#endif
}

}  // namespace
}  // namespace zandel
