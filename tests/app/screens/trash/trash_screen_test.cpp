/*
 * Drives a real TrashScreen, through its widgets and its own tasks, against an in-memory trash, a
 * platform that records program starts and a folder picker with a preset answer. A test fills the
 * fakes first and then calls open(), which builds the screen and waits for its load to end. Where
 * a dialog is expected, the test keeps the running task, answers the dialog and only then awaits
 * the task. Results are read back from the fakes' records, the shown message, the usage counters
 * and the log file. The naming and date helpers are also checked without a screen.
 */
#include "screens/trash/trash_screen.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/accessible_names.h"
#include "app/app_test_env.h"
#include "app/fake_platform.h"
#include "app/screens/screen_test_support.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "screens/trash/trash_entry_row.h"
#include "screens/trash/trash_screen_texts.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/trash/trash_api.h"
#include "services/trash/trash_drive_not_connected.h"
#include "services/trash/trash_entry_gone.h"
#include "support/await.h"
#include "support/files.h"
#include "widgets/file_dialogs.h"

namespace zandel {
namespace {

using testing::clickIn;
using testing::openDialog;
using testing::shownMessage;
using testing::shownMessageId;
using testing::usageCount;
using testing::waitForDialog;
using testing::waitUntil;

// A trash in memory whose answers each test sets.
class FakeTrashApi : public TrashApi {
 public:
  // Counts the call before it may throw, so a failed listing is counted too. As this is a
  // coroutine, the exception is kept in the task and reaches the screen when it awaits the result,
  // not at the call.
  QCoro::Task<std::vector<TrashEntryDto>> list(Hold) const override {
    ++lists;
    if (listFails) throw std::runtime_error("listing failed");
    co_return std::vector<TrashEntryDto>(entries);  // a copy: co_return moves from a member
  }
  QCoro::Task<> remove(QStringList entryIds, Hold) const override {
    // Appends the ids one by one to a flat list, so two calls with one id each look the same here
    // as one call with both.
    removed << entryIds;
    std::erase_if(entries,
                  [&](const TrashEntryDto& e) { return entryIds.contains(QString::fromStdString(e.entryId)); });
    co_return;
  }
  // Notes the id before it may fail, so a refused attempt still shows in restored while the entry
  // stays in the trash.
  QCoro::Task<> restore(QString entryId, Hold) const override {
    restored << entryId;
    // The null check is needed: std::rethrow_exception must not be given a null pointer.
    if (restoreFailure) std::rethrow_exception(restoreFailure);
    std::erase_if(entries, [&](const TrashEntryDto& e) { return QString::fromStdString(e.entryId) == entryId; });
    co_return;
  }
  // The returned path ends in photo.jpg whatever the entry is called. The test with the folder
  // /restored expects a message that names just that folder, so this file name must not turn up in
  // it.
  QCoro::Task<QString> restoreToFolder(TrashEntryDto entry, QString folder) const override {
    restoredToFolder << folder;
    std::erase_if(entries, [&](const TrashEntryDto& e) { return e.entryId == entry.entryId; });
    co_return folder + QStringLiteral("/photo.jpg");
  }
  // Left at its default, the answer lets a restore go ahead, which the tests that never set
  // driveCheck rely on.
  QCoro::Task<RestoreDriveCheck> checkRestoreDrive(TrashEntryDto) const override { co_return driveCheck; }

  // Mutable because the interface's methods are const, yet listing, removing and restoring must
  // leave a trace here.
  mutable std::vector<TrashEntryDto> entries;
  mutable int lists = 0;
  mutable QStringList removed;
  mutable QStringList restored;
  mutable QStringList restoredToFolder;
  bool listFails = false;
  // Null means that restore() succeeds. Once set, it fails every later call until a test replaces
  // it.
  std::exception_ptr restoreFailure;
  RestoreDriveCheck driveCheck;
};

// Stands in for the native dialogs, which would block a test. An unset folder is what a cancelled
// picker gives; titles shows whether, and how often, the picker was asked for.
class AnsweringDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> pickFolder(QWidget*, QString title) override {
    titles << title;
    co_return std::optional<QString>(folder);  // a copy: co_return moves from a member
  }
  QCoro::Task<std::optional<QString>> saveFile(QWidget*, QString, QString) override { co_return std::nullopt; }

  std::optional<QString> folder;
  QStringList titles;
};

// The machine's part in opening the desktop trash: programs are only recorded, never started.
class TrashOpeningPlatform : public testing::FakePlatform {
 public:
  // Notes the program even when startWorks is false, so a failed start can still be checked for
  // what it tried. The arguments are dropped.
  bool startDetached(const QString& program, const QStringList&) override {
    started << program;
    return startWorks;
  }
  QStringList started;
  bool startWorks = true;
};

// Builds an entry whose former place follows from its id: "a" gives /photos/a.jpg. Tests that show
// a drive name without setting one get it from this path, so changing the folder changes their
// expected texts.
TrashEntryDto entry(const std::string& id, bool systemTrash, const QString& trashPath = {}) {
  TrashEntryDto e;
  e.entryId = id;
  e.originalPath = "/photos/" + id + ".jpg";
  e.trashPath = trashPath.toStdString();
  // Seconds since the epoch. The row shows them in local time, so the test that reads the date
  // formats this same number instead of expecting a fixed text.
  e.trashedAt = 1791460800;
  e.systemTrash = systemTrash;
  return e;
}

class TrashScreenTest : public ::testing::Test {
 protected:
  // The log is reset before it is started again, and waitFor blocks until it is ready, so a screen
  // opened later can write to it at once. The picker is swapped in here, before a screen exists.
  void SetUp() override {
    testing::useEnglish();
    testing::clearMessages();
    DiagnosticsLog::resetForTesting();
    QCoro::waitFor(DiagnosticsLog::instance().init());
    testing::startUsageForTest();
    FileDialogs::setForTesting(&dialogs);
  }
  // The screen goes first, as it may still use the dialogs, the counters and the log. The dialogs
  // pointer is cleared because the object it points to dies with the fixture.
  void TearDown() override {
    screen.reset();
    FileDialogs::setForTesting(nullptr);
    Usage::resetForTesting();
    DiagnosticsLog::resetForTesting();
  }

  // Also serves to open a second screen within one test: the new one is built before the old one
  // is destroyed. The wait covers the load alone; what the screen finds out separately, such as
  // whether the desktop trash can be opened, may arrive later and needs its own wait.
  TrashScreen& open() {
    screen = std::make_unique<TrashScreen>(api);
    screen->resize(900, 700);
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return !screen->busy(); }));
    return *screen;
  }
  // Asks whether the widget would be visible if the screen were, so a hidden parent between the
  // two counts as hidden. A name that is not found counts as not shown as well.
  bool shown(const QString& name) const {
    auto* widget = screen->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(screen.get());
  }
  // Looks only below the screen, so the answer is null once the row has been taken out of it.
  QToolButton* restoreButton(const std::string& id) const {
    auto* row = screen->findChild<TrashEntryRow*>(QStringLiteral("entry-") + QString::fromStdString(id));
    return row ? row->findChild<QToolButton*>(QStringLiteral("trash.restore")) : nullptr;
  }
  // Clicks the row's restore control; the action runs on.
  void clickRestore(const std::string& id) {
    QToolButton* button = restoreButton(id);
    // A failed ASSERT leaves this helper only; the calling test runs on.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QString logText() const {
    return QString::fromUtf8(testing::readFileBytes(env.filePath(QStringLiteral("logs/zandel.log"))));
  }
  static const AppLocalizations& l10n() { return AppLocalizationsX::l10n(); }

  testing::AppTestEnv env;
  TrashOpeningPlatform platform;
  std::shared_ptr<FakeTrashApi> api = std::make_shared<FakeTrashApi>();
  AnsweringDialogs dialogs;
  // Declared last, so it is destroyed before the fakes it works with even where TearDown has not
  // cleared it.
  std::unique_ptr<TrashScreen> screen;
};

TEST_F(TrashScreenTest, AnEmptyTrashShowsOnlyItsMessage) {
  open();
  EXPECT_TRUE(shown(QStringLiteral("trash.emptyMessage")));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("trash.emptyMessage"))->text(),
            QStringLiteral("Trash is empty."));
  EXPECT_FALSE(shown(QStringLiteral("trash.empty")));
  EXPECT_FALSE(shown(QStringLiteral("trash.recycleBinNote")));
  EXPECT_FALSE(shown(QStringLiteral("trash.list")));
  EXPECT_FALSE(shown(QStringLiteral("trash.summary")));
}

TEST_F(TrashScreenTest, OnlySystemTrashEntriesShowTheNoteAndClearOnlyTheList) {
  // Set before open(), since the screen looks at the platform while it opens.
  platform.pretendWindows();
  api->entries = {entry("a", true), entry("b", true)};
  open();
  EXPECT_TRUE(shown(QStringLiteral("trash.recycleBinNote")));
  EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("trash.openSystemTrash")); }));
  EXPECT_TRUE(shown(QStringLiteral("trash.list")));
  EXPECT_TRUE(shown(QStringLiteral("trash.empty")));

  // A real click leaves the test without a task to await, so the end of the emptying has to be
  // polled for below.
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("trash.empty")), Qt::LeftButton);
  QDialog* dialog = waitForDialog(QStringLiteral("trash.emptyDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("trash.confirmEmpty"))->text(),
            QStringLiteral("Clear list"));
  // These files stay in the system's own trash and only leave the list, so the text must not
  // threaten deletion.
  const QString text = dialog->findChild<QLabel*>(QStringLiteral("dialog.text"))->text();
  EXPECT_FALSE(text.contains(QStringLiteral("permanently deletes")));
  EXPECT_EQ(text, l10n().trashScreenEmptyTrashRecycleBinNote());
  clickIn(dialog, QStringLiteral("trash.confirmEmpty"));
  // All three are needed: the fake is empty as soon as remove() has run, while the reload that
  // brings up the message still has to follow.
  ASSERT_TRUE(waitUntil(
      [&] { return api->entries.empty() && !screen->busy() && shown(QStringLiteral("trash.emptyMessage")); }));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(api->removed, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  // One emptying counts once, though two entries went.
  EXPECT_EQ(usageCount(UsageCounter::trashEmptied), 1);
}

TEST_F(TrashScreenTest, EmptyingThreeAppTrashEntriesAsksToDeleteThemForGood) {
  api->entries = {entry("a", false), entry("b", false), entry("c", false)};
  open();
  EXPECT_FALSE(shown(QStringLiteral("trash.recycleBinNote")));
  // The task is kept because it stays suspended until the dialog is answered.
  auto emptying = screen->confirmEmptyTrash();
  QDialog* dialog = openDialog(QStringLiteral("trash.emptyDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog.text"))->text(),
            QStringLiteral("This permanently deletes 3 files from the trash. This can’t be undone."));
  EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("trash.confirmEmpty"))->text(),
            QStringLiteral("Permanently delete"));
  // Cancelling changes nothing.
  clickIn(dialog, QStringLiteral("trash.cancelEmpty"));
  // Awaited only after the click; before it, nothing would answer the dialog and the wait could
  // not succeed.
  testing::await(std::move(emptying));
  EXPECT_TRUE(api->removed.isEmpty());
  EXPECT_EQ(usageCount(UsageCounter::trashEmptied), 0);
}

TEST_F(TrashScreenTest, MixedEntriesListTheirCountSizeAndDates) {
  QTemporaryDir files;
  testing::writeFileBytes(files.filePath(QStringLiteral("a")), QByteArray(1000, 'a'));
  testing::writeFileBytes(files.filePath(QStringLiteral("b")), QByteArray(2000, 'b'));
  // The third file does not exist. It still counts as an item but adds no size: 1000 + 2000 = 3000
  // bytes, and 3000 / 1024 is 2.93, shown as 2.9 KB for three items.
  api->entries = {entry("a", false, files.filePath(QStringLiteral("a"))),
                  entry("b", true, files.filePath(QStringLiteral("b"))),
                  entry("c", false, files.filePath(QStringLiteral("missing")))};
  open();
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("trash.summary"))->text(),
            l10n().trashScreenItemCountSummary(3, QStringLiteral("2.9 KB")));
  auto* row = screen->findChild<TrashEntryRow*>(QStringLiteral("entry-a"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("trash.entrySubtitle"))->text(),
            QDateTime::fromSecsSinceEpoch(1791460800).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  auto* title = row->findChild<QLabel*>(QStringLiteral("trash.entryTitle"));
  // The tooltip is split from the original path, /photos/a.jpg, and not from where the copy lies
  // now. It may be filled in after the load, hence the wait.
  EXPECT_TRUE(waitUntil([&] { return title->toolTip() == QStringLiteral("a.jpg\n/photos"); }));
}

// Two photos of one name from different folders: each row says where its
// photo was.
TEST_F(TrashScreenTest, RowsOfOneNameSayWhichFolderTheirPhotoCameFrom) {
  TrashEntryDto holiday = entry("a", false);
  holiday.originalPath = "/photos/holiday/snow.jpg";
  TrashEntryDto card = entry("b", true);
  card.originalPath = "/media/card/DCIM/snow.jpg";
  api->entries = {holiday, card};
  open();
  // Finds the label anew on each call, so no pointer is held while the event loop runs and rows
  // may be rebuilt.
  const auto titleOf = [&](const char* id) {
    auto* row = screen->findChild<TrashEntryRow*>(QStringLiteral("entry-") + QLatin1String(id));
    return row ? row->findChild<QLabel*>(QStringLiteral("trash.entryTitle")) : nullptr;
  };
  ASSERT_TRUE(titleOf("a") && titleOf("b"));
  EXPECT_TRUE(waitUntil([&] { return !titleOf("a")->toolTip().isEmpty() && !titleOf("b")->toolTip().isEmpty(); }));
  EXPECT_EQ(titleOf("a")->toolTip(), QStringLiteral("snow.jpg\n/photos/holiday"));
  EXPECT_EQ(titleOf("b")->toolTip(), QStringLiteral("snow.jpg\n/media/card/DCIM"));
  // The description holds the folder alone, without the file name that the tooltip puts on its
  // first line.
  EXPECT_EQ(titleOf("b")->accessibleDescription(), QStringLiteral("/media/card/DCIM"));
}

TEST_F(TrashScreenTest, ARestoreCountsSaysSoAndReloads) {
  api->entries = {entry("a", false)};
  open();
  // Opening has already listed the trash, so only a rise above this number proves a reload.
  const int listsBefore = api->lists;
  clickRestore("a");
  // The fake counts a listing when it starts, so the count alone would let the test look before
  // the reload has ended.
  ASSERT_TRUE(waitUntil([&] { return api->lists > listsBefore && !screen->busy(); }));
  EXPECT_EQ(api->restored, QStringList{QStringLiteral("a")});
  EXPECT_EQ(shownMessage(screen.get()), QStringLiteral("Restored to its original location"));
  EXPECT_EQ(shownMessageId(screen.get()), QStringLiteral("trash.restoredSnackbar"));
  EXPECT_EQ(usageCount(UsageCounter::trashRestored), 1);
  // The fake dropped the restored entry, so an empty list here shows that the rows come from the
  // new listing.
  EXPECT_TRUE(shown(QStringLiteral("trash.emptyMessage")));
}

TEST_F(TrashScreenTest, ADifferentDriveOffersAFolderAndACancelledPickerChangesNothing) {
  api->entries = {entry("a", false)};
  // dialogs.folder stays unset, so the picker this leads to reports a cancel.
  api->driveCheck = {DriveCheck::different, QStringLiteral("E:")};
  open();
  auto restoring = screen->restore(api->entries[0]);
  QDialog* dialog = openDialog(QStringLiteral("trash.driveDifferent"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog.title"))->text(), QStringLiteral("Different drive"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog.text"))->text(),
            l10n().trashRestoreDriveDifferentBody(QStringLiteral("E:"), QStringLiteral("Zandel")));
  EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("trash.restoreToFolder"))->text(),
            QStringLiteral("Restore to a folder..."));
  clickIn(dialog, QStringLiteral("trash.restoreToFolder"));
  testing::await(std::move(restoring));
  // The picker did come up, once; the checks below therefore show the effect of cancelling it and
  // not of never reaching it.
  EXPECT_EQ(dialogs.titles, QStringList{QStringLiteral("Choose where to restore the photo")});
  // A differing drive is caught before the restore is tried, so restore() was not called at all.
  EXPECT_TRUE(api->restored.isEmpty());
  EXPECT_TRUE(api->restoredToFolder.isEmpty());
  EXPECT_EQ(api->entries.size(), 1u);
  EXPECT_EQ(usageCount(UsageCounter::trashRestored), 0);
}

TEST_F(TrashScreenTest, ASystemTrashEntryOnAMissingDriveOffersOnlyCancel) {
  api->entries = {entry("a", true)};
  api->driveCheck = {DriveCheck::missing, QStringLiteral("CARD")};
  open();
  auto restoring = screen->restore(api->entries[0]);
  QDialog* dialog = openDialog(QStringLiteral("trash.driveMissing"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog.text"))->text(),
            l10n().trashRestoreDriveMissingBodySystem(QStringLiteral("CARD")));
  EXPECT_NE(dialog->findChild<QPushButton*>(QStringLiteral("trash.drive.cancel")), nullptr);
  // The folder offer is for copies in the application's own trash; for an entry of the system
  // trash the only way on is to cancel.
  EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("trash.restoreToFolder")), nullptr);
  clickIn(dialog, QStringLiteral("trash.drive.cancel"));
  testing::await(std::move(restoring));
  EXPECT_TRUE(dialogs.titles.isEmpty());
}

// The engine finds the drive gone although the check passed: an entry whose
// copy lies in the application's trash can still go into a folder.
TEST_F(TrashScreenTest, AnAppTrashEntryWhoseDriveTurnsOutGoneCanGoIntoAFolder) {
  api->entries = {entry("a", false)};
  // driveCheck keeps its default, so the failure comes from restore() itself and the dialog
  // follows from the exception.
  api->restoreFailure = std::make_exception_ptr(TrashDriveNotConnected());
  dialogs.folder = QStringLiteral("/restored");
  open();
  auto restoring = screen->restore(api->entries[0]);
  QDialog* dialog = waitForDialog(QStringLiteral("trash.driveMissing"));
  ASSERT_NE(dialog, nullptr);
  // No drive name was set, so it is taken from the former path: /photos/a.jpg gives "photos".
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog.text"))->text(),
            l10n().trashRestoreDriveMissingBody(QStringLiteral("photos")));
  clickIn(dialog, QStringLiteral("trash.restoreToFolder"));
  testing::await(std::move(restoring));
  EXPECT_EQ(api->restoredToFolder, QStringList{QStringLiteral("/restored")});
  EXPECT_EQ(shownMessage(screen.get()), QStringLiteral("Photo restored to /restored."));
  EXPECT_EQ(shownMessageId(screen.get()), QStringLiteral("trash.restoredToFolderSnackbar"));
  // The refused first attempt is not counted, so the two attempts make one restore.
  EXPECT_EQ(usageCount(UsageCounter::trashRestored), 1);
}

// A copy the engine found again without its former place (only its name is
// known): the folder picker comes at once, with no drive to ask about.
TEST_F(TrashScreenTest, AnEntryWithoutAKnownPlaceGoesStraightIntoAChosenFolder) {
  TrashEntryDto found = entry("a", false);
  // A bare name with no folder in front is what marks the former place as unknown.
  found.originalPath = "IMG_2019.jpg";
  api->entries = {found};
  dialogs.folder = QStringLiteral("/restored");
  open();
  auto restoring = screen->restore(api->entries[0]);
  // No dialog needs an answer here, so the task can be awaited straight away; a drive question
  // would leave it hanging.
  testing::await(std::move(restoring));
  EXPECT_TRUE(api->restored.isEmpty()) << "no restore to a place nobody knows";
  EXPECT_EQ(dialogs.titles, QStringList{l10n().trashRestoreToFolderPickerTitle()});
  EXPECT_EQ(api->restoredToFolder, QStringList{QStringLiteral("/restored")});
  EXPECT_EQ(shownMessageId(screen.get()), QStringLiteral("trash.restoredToFolderSnackbar"));
}

TEST_F(TrashScreenTest, ASystemTrashEntryWhoseDriveTurnsOutGoneOffersOnlyCancel) {
  api->entries = {entry("a", true)};
  // The same late failure as for an application trash entry, but here it must not lead to a folder
  // offer.
  api->restoreFailure = std::make_exception_ptr(TrashDriveNotConnected());
  open();
  auto restoring = screen->restore(api->entries[0]);
  QDialog* dialog = waitForDialog(QStringLiteral("trash.driveMissing"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("trash.restoreToFolder")), nullptr);
  clickIn(dialog, QStringLiteral("trash.drive.cancel"));
  testing::await(std::move(restoring));
  EXPECT_TRUE(dialogs.titles.isEmpty());
}

TEST_F(TrashScreenTest, RestoreFailuresSayWhatHappenedAndReload) {
  struct Case {
    std::exception_ptr failure;
    QString message;
    bool logged;
  };
  // The order matters: the log is not reset between the cases, so the one that must leave no
  // trash_action line has to run before the one that writes it.
  const QList<Case> cases{
      {std::make_exception_ptr(TrashEntryGone()), l10n().trashScreenNoLongerInRecycleBin(), false},
      {std::make_exception_ptr(std::runtime_error("disk on fire")),
       QStringLiteral("That didn’t work. Please try again."), true},
  };
  for (const Case& c : cases) {
    // Without this, the first case's message could be taken for the second's.
    testing::clearMessages();
    api->entries = {entry("a", false)};
    api->restoreFailure = c.failure;
    open();
    const int listsBefore = api->lists;
    testing::await(screen->restore(api->entries[0]));
    // A failed restore reloads too, so the rows match what the trash really holds.
    EXPECT_GT(api->lists, listsBefore) << c.message.toStdString();
    EXPECT_EQ(shownMessage(screen.get()), c.message);
    EXPECT_EQ(logText().contains(QStringLiteral("\"ev\":\"trash_action\"")), c.logged) << c.message.toStdString();
    EXPECT_EQ(usageCount(UsageCounter::trashRestored), 0);
  }
}

// A gio without gvfs opens nothing: the button is not offered where nothing here opens the trash.
TEST_F(TrashScreenTest, TheDesktopTrashButtonShowsOnlyWhereSomethingOpensIt) {
  QTemporaryDir bin;
  const QString gio = bin.filePath(QStringLiteral("gio"));
  testing::writeFileBytes(gio, "#!/bin/sh\n");
  // Without the execute permission the file would not pass for a program when PATH is searched.
  QFile::setPermissions(gio, QFile::permissions(gio) | QFileDevice::ExeOwner);
  platform.os = QStringLiteral("linux");
  platform.environmentValues.insert(QStringLiteral("PATH"), bin.path());
  // No value means unset, which keeps the home folder of the machine running the tests out of the
  // result.
  platform.environmentValues.insert(QStringLiteral("HOME"), std::nullopt);
  platform.environmentValues.insert(QStringLiteral("XDG_DATA_HOME"), std::nullopt);
  // Answers in place of the process, so the script above only has to be found and is never run.
  platform.onRun = [](const testing::FakePlatform::Call&) -> QCoro::Task<ProcessResult> {
    co_return testing::exited(2);  // "Operation not supported"
  };
  api->entries = {entry("a", true)};
  open();
  EXPECT_TRUE(waitUntil([&] { return !platform.calls().isEmpty(); })) << "gio was asked whether it knows the trash";
  // Lets pending events run, so the answer can reach the screen before the button is checked for
  // being absent.
  QTest::qWait(0);
  EXPECT_TRUE(shown(QStringLiteral("trash.recycleBinNote")));
  EXPECT_FALSE(shown(QStringLiteral("trash.openSystemTrash")));

  // The same entry on a platform that can open its trash: the missing button above was due to
  // gio's answer and not to the entry.
  platform.pretendWindows();
  open();
  EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("trash.openSystemTrash")); }));
}

TEST_F(TrashScreenTest, ADesktopTrashThatDoesNotOpenSaysSo) {
  platform.pretendWindows();
  platform.startWorks = false;
  api->entries = {entry("a", true)};
  open();
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("trash.openSystemTrash")); }));
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("trash.openSystemTrash")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !shownMessage(screen.get()).isEmpty(); }));
  // The fake records the program before it reports the failure, so the attempt can be seen.
  EXPECT_EQ(platform.started, QStringList{QStringLiteral("C:\\Windows\\explorer.exe")});
  EXPECT_EQ(shownMessage(screen.get()), QStringLiteral("That didn’t work. Please try again."));
  EXPECT_EQ(shownMessageId(screen.get()), QStringLiteral("trash.openFailed"));
  EXPECT_TRUE(logText().contains(QStringLiteral("\"ev\":\"trash_open\"")));
}

TEST_F(TrashScreenTest, AFailedListingSaysSoAndShowsAnEmptyTrash) {
  // The trash holds an entry on purpose: the empty message below then comes from the failed
  // listing and not from an empty trash.
  api->entries = {entry("a", false)};
  api->listFails = true;
  open();
  EXPECT_EQ(shownMessage(screen.get()), QStringLiteral("That didn’t work. Please try again."));
  EXPECT_TRUE(shown(QStringLiteral("trash.emptyMessage")));
  EXPECT_TRUE(logText().contains(QStringLiteral("\"ev\":\"trash_load\"")));
}

TEST_F(TrashScreenTest, ANarrowRowShrinksTheRestoreControlToAnIcon) {
  api->entries = {entry("a", false)};
  open();
  auto* row = screen->findChild<TrashEntryRow*>(QStringLiteral("entry-a"));
  EXPECT_FALSE(row->compactRestore());
  // At the 900 pixels that open() sets, the row has room for the label beside the icon.
  EXPECT_EQ(restoreButton("a")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  // Outside a layout, as a very narrow window leaves it.
  row->setParent(nullptr);
  // Narrow enough for the label to give way; the row decides this once it is resized and shown,
  // hence the wait.
  row->resize(120, 64);
  row->show();
  ASSERT_TRUE(waitUntil([&] { return row->compactRestore(); }));
  EXPECT_EQ(restoreButton("a"), nullptr);  // no longer in the screen
  auto* button = row->findChild<QToolButton*>(QStringLiteral("trash.restore"));
  // With the label gone, the tooltip is what still says what the icon does.
  EXPECT_EQ(button->toolTip(), QStringLiteral("Restore"));
  EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // Taking the row out of the screen took away the parent that would have deleted it.
  delete row;
}

TEST(TrashScreenTexts, DriveNamesAndDates) {
  // A drive letter wins where there is one. Below /Volumes the next folder is the drive, but in
  // /Volumes/a.jpg only a file follows, so the name stays Volumes. Other paths give their first
  // folder, and "//", which has none, comes back unchanged.
  const QList<QPair<QString, QString>> drives{
      {QStringLiteral("E:\\Photos\\a.jpg"), QStringLiteral("E:")},
      {QStringLiteral("/Volumes/CARD/DCIM/a.jpg"), QStringLiteral("CARD")},
      {QStringLiteral("/Volumes/a.jpg"), QStringLiteral("Volumes")},
      {QStringLiteral("/media/card/a.jpg"), QStringLiteral("media")},
      {QStringLiteral("//"), QStringLiteral("//")},
  };
  for (const auto& [path, drive] : drives) EXPECT_EQ(trashDriveName(path), drive) << path.toStdString();

  // Built from local time and shown in local time, so the expected text does not hang on the
  // machine's time zone. The 59 seconds are cut off, not rounded up to 07:06.
  const QDateTime local(QDate(2026, 3, 4), QTime(7, 5, 59));
  EXPECT_EQ(formatTrashedAt(local.toSecsSinceEpoch()), QStringLiteral("2026-03-04 07:05"));
  // With 400 as the second number, the control switches to its compact form somewhere above 90 and
  // at 111 at the latest.
  EXPECT_FALSE(compactRestoreControl(90, 400));
  EXPECT_TRUE(compactRestoreControl(111, 400));
}

// A screen reader hears labels and tooltips, never identifiers.
TEST_F(TrashScreenTest, ScreenReadersHearLabelsNotIdentifiers) {
  // One entry of each kind, so that both sorts of row are looked through.
  api->entries = {entry("a", false), entry("b", true)};
  open();
  EXPECT_EQ(testing::accessibleNameProblems(screen.get()), "");
}

}  // namespace
}  // namespace zandel
