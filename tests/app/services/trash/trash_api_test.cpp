/*
 * Checks that restoring and purging keep the engine's entries, the drive records in
 * TrashDriveStore and the files on disk in step, above all when a step fails. Every test starts
 * with drive records for e1 and e2, while the engine's model is empty until the test adds entries.
 * Calls on `api` reach the scripted engine, which answers while `await` runs the event loop.
 * Failures and outcomes are set on `trash` beforehand, and the records are read back through the
 * store afterwards.
 */
#include "services/trash/trash_api.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/console_lines.h"
#include "app/fake_platform.h"
#include "app/services/trash/scripted_trash_engine.h"
#include "services/storage/file_system_error.h"
#include "services/trash/trash_drive_not_connected.h"
#include "services/trash/trash_drive_store.h"
#include "services/trash/trash_entry_gone.h"
#include "src/engine/engine_reply_error.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::await;
using testing::FakePlatform;
using testing::readFileBytes;
using testing::ScriptedTrashEngine;
using testing::ScriptedTrashTest;
using testing::writeFileBytes;

class TrashApiTest : public ScriptedTrashTest {
 protected:
  void SetUp() override {
    // Must come first: it sets up the fresh support folder that the records below are written
    // into.
    ScriptedTrashTest::SetUp();
    // Two records, so that a test can see one go and the other stay.
    await(TrashDriveStore::add({{QStringLiteral("e1"), QStringLiteral("E:"), std::nullopt},
                                {QStringLiteral("e2"), QStringLiteral("F:"), std::nullopt}}));
  }
  // Loads the records anew on each call, so it shows what was stored and in which order.
  QStringList recordedIds() const {
    const TrashDriveRecords records = await(TrashDriveStore::load());
    QStringList ids;
    for (const TrashDriveRecord& record : records.records()) ids << record.entryId;
    return ids;
  }

  const TrashApi api;
};

// An entry on a missing drive is still in the trash and needs its record for a later attempt; an
// entry that is gone does not, so its record goes even though restore throws.
TEST_F(TrashApiTest, RestoringForgetsTheDriveRecordOnlyWhenTheEntryLeftTheTrash) {
  trash.addEntry("e1", 100);
  trash.addEntry("e2", 100);
  trash.restoreOutcomes.insert(QStringLiteral("e1"), TrashRestoreOutcome::driveNotConnected);
  trash.restoreOutcomes.insert(QStringLiteral("e2"), TrashRestoreOutcome::gone);

  EXPECT_THROW(await(api.restore(QStringLiteral("e1"))), TrashDriveNotConnected);
  EXPECT_EQ(recordedIds(), (QStringList{"e1", "e2"}));

  EXPECT_THROW(await(api.restore(QStringLiteral("e2"))), TrashEntryGone);
  EXPECT_EQ(recordedIds(), QStringList{QStringLiteral("e1")});

  // With no outcome set, the engine answers "restored" for e1, which is still listed.
  trash.restoreOutcomes.clear();
  await(api.restore(QStringLiteral("e1")));
  EXPECT_TRUE(recordedIds().isEmpty());
  // The attempts that threw reached the engine as well, so all three are counted.
  EXPECT_EQ(trash.restoreCalls, (QStringList{"e1", "e2", "e1"}));
}

// The records may go only after the engine has confirmed the purge; forgetting them first would
// leave e1 in the trash with no known drive.
TEST_F(TrashApiTest, AFailedPurgeKeepsTheDriveRecords) {
  trash.addEntry("e1", 100);
  trash.removeFailure = ScriptedTrashEngine::Failure::declared("busy");
  EXPECT_THROW(await(api.remove({QStringLiteral("e1")})), EngineReplyError);
  EXPECT_EQ(recordedIds(), (QStringList{"e1", "e2"}));

  trash.removeFailure.reset();
  await(api.remove({QStringLiteral("e1")}));
  EXPECT_EQ(recordedIds(), QStringList{QStringLiteral("e2")});
  EXPECT_TRUE(trash.entries.empty());
}

// Adds real files to the fixture, because restoring to a folder copies the stored photo itself.
class RestoreToFolderApiTest : public TrashApiTest {
 protected:
  QString stored(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("trash/") + name);
    writeFileBytes(path, bytes);
    return path;
  }
  QTemporaryDir dir;
};

// The name comes from the original path. IMG_0042.jpg and IMG_0042 (2).jpg are taken, so the copy
// becomes IMG_0042 (3).jpg.
TEST_F(RestoreToFolderApiTest, ATakenNameAndItsSecondFormGiveTheThirdAndBothStayUntouched) {
  const QString folder = dir.filePath(QStringLiteral("out"));
  writeFileBytes(folder + QStringLiteral("/IMG_0042.jpg"), "first");
  writeFileBytes(folder + QStringLiteral("/IMG_0042 (2).jpg"), "second");
  // A reference into `trash.entries`, so the path set next changes the model too. Adding another
  // entry could move the vector and leave the reference dangling.
  TrashEntryDto& entry = trash.addEntry("e1", 100, false, stored(QStringLiteral("e1.bin"), "photo").toStdString());
  entry.originalPath = "/media/pat/E/shots/IMG_0042.jpg";

  const QString restored = await(api.restoreToFolder(entry, folder));

  EXPECT_EQ(restored, QDir(folder).filePath(QStringLiteral("IMG_0042 (3).jpg")));
  EXPECT_EQ(readFileBytes(restored), QByteArray("photo"));
  EXPECT_EQ(readFileBytes(folder + QStringLiteral("/IMG_0042.jpg")), QByteArray("first"));
  EXPECT_EQ(readFileBytes(folder + QStringLiteral("/IMG_0042 (2).jpg")), QByteArray("second"));
  // A finished copy is followed by one removal of the entry, and its drive record goes with it.
  EXPECT_EQ(trash.removeCalls, QList<QStringList>{QStringList{QStringLiteral("e1")}});
  EXPECT_EQ(recordedIds(), QStringList{QStringLiteral("e2")});
}

TEST_F(RestoreToFolderApiTest, AFailedCopyLeavesTheEntryInTheTrash) {
  // The trash path names a file that was not written, so the copy has nothing to read.
  TrashEntryDto entry = trash.addEntry("e1", 100, false, dir.filePath(QStringLiteral("missing")).toStdString());

  EXPECT_THROW(await(api.restoreToFolder(entry, dir.filePath(QStringLiteral("out")))), FileSystemError);

  // The engine was not even asked: removal comes after a good copy, or the only copy of the photo
  // could be lost.
  EXPECT_TRUE(trash.removeCalls.isEmpty());
  EXPECT_EQ(trash.entries.size(), 1u);
}

// When the removal fails the photo exists twice, which loses nothing, and the entry can still be
// purged or restored later.
TEST_F(RestoreToFolderApiTest, AFailedRemovalAfterAGoodCopyKeepsBothTheCopyAndTheEntry) {
  const QString folder = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(folder);
  TrashEntryDto entry = trash.addEntry("e1", 100, false, stored(QStringLiteral("e1.bin"), "photo").toStdString());
  trash.removeFailure = ScriptedTrashEngine::Failure::declared("busy");

  EXPECT_THROW(await(api.restoreToFolder(entry, folder)), EngineReplyError);

  EXPECT_EQ(readFileBytes(QDir(folder).filePath(QStringLiteral("e1.jpg"))), QByteArray("photo"));
  EXPECT_EQ(trash.entries.size(), 1u);
  EXPECT_EQ(recordedIds(), (QStringList{"e1", "e2"}));
}

TEST_F(TrashApiTest, DriveCheckIsOkWithoutARecordAndNamesTheRecordedDriveWhenItIsMissing) {
  FakePlatform platform;
  platform.pretendWindows();
  // Every drive is reported as missing, so the "ok" for the unrecorded entry can only come from
  // its having no record.
  platform.volumeConnected = [](const QString&) { return false; };
  TrashEntryDto entry;

  entry.entryId = "unrecorded";
  EXPECT_EQ(await(api.checkRestoreDrive(entry)), (RestoreDriveCheck{DriveCheck::ok, QString()}));

  entry.entryId = "e1";
  // The second value is the root from the record of e1, so the caller can name the drive.
  EXPECT_EQ(await(api.checkRestoreDrive(entry)), (RestoreDriveCheck{DriveCheck::missing, QStringLiteral("E:")}));
}

// A check that itself fails must not stand in the way of a restore: the exception becomes "ok"
// with no drive name, and is reported on the console and in the log.
TEST_F(TrashApiTest, AnUnreadableDriveCheckCountsAsOk) {
  FakePlatform platform;
  platform.volumeConnected = [](const QString&) -> bool { throw std::runtime_error("no answer"); };
  TrashEntryDto entry;
  entry.entryId = "e1";
  const testing::ConsoleLines console;
  EXPECT_EQ(await(api.checkRestoreDrive(entry)), (RestoreDriveCheck{DriveCheck::ok, QString()}));
  EXPECT_TRUE(console.lines().contains(QStringLiteral("restore drive check skipped: no answer")));
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"restore_drive_check_skipped")")));
}

}  // namespace
}  // namespace zandel
