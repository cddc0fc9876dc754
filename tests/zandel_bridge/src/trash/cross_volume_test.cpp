// Photos and trash on two file systems: a small tmpfs mounted as a second
// drive stands for a USB disk (or, full, for a trash volume without room).
#include <gtest/gtest.h>
#include <unistd.h>

#include "photo_files.h"
#include "scratch_folder.h"
#include "second_drive.h"
#include "trash/file_ops.h"
#include "trash/freedesktop_trash.h"
#include "trash/trash_store.h"
#include "wire/utf8.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

// Mounts a second drive inside the scratch folder for each test, so that a move between the two
// has to cross file systems.
class SecondDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, leaving `drive` null, and the test body does not run.
    // TearDown still does, and resetting a null pointer is harmless.
    if (auto why = SecondDrive::whyUnavailable()) GTEST_SKIP() << *why;
    drive = std::make_unique<SecondDrive>(scratch / "drive", 16 << 20);
  }
  // Runs after the test body has returned, so stores local to the test are already closed when the
  // drive goes.
  void TearDown() override { drive.reset(); }

  // Returns null after recording the failure, which is why callers assert the pointer before using
  // it. Without `system` the store is opened with no system trash.
  std::unique_ptr<TrashStore> openStore(const fs::path& dataFolder, std::unique_ptr<SystemTrash> system = nullptr) {
    auto opened = TrashStore::open(dataFolder, std::move(system));
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  // A wrong count is recorded as a failure without stopping the test. An empty list yields a
  // default entry, because front() on it would be undefined.
  static TrashEntry onlyEntry(TrashStore& store) {
    const auto entries = store.listTrash().value();
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? TrashEntry{} : entries.front();
  }

  // Declared before the drive and so destroyed after it: the folder must outlast the drive mounted
  // inside it.
  ScratchFolder scratch;
  std::unique_ptr<SecondDrive> drive;
};

struct Placement {
  const char* name;
  bool photoOnDrive;  // else the trash is on the drive
};

// Runs once in each direction, since trashing and restoring both have to copy between the volumes
// whichever side the photo is on.
class CrossVolumeRoundTrip : public SecondDriveTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(CrossVolumeRoundTrip, CopiesVerifiedAndKeepsTheDate) {
  const fs::path photo = (GetParam().photoOnDrive ? drive->path() : scratch.path()) / "DCIM/IMG_0001.jpg";
  const fs::path data = GetParam().photoOnDrive ? scratch / "data" : drive->path() / "data";
  const std::string bytes = placePhoto(photo);
  // Sets the date 400 days back. A copy that merely got the current time would then differ clearly
  // from `taken` after the restore.
  const auto taken = fs::last_write_time(photo) - std::chrono::hours(24 * 400);
  fs::last_write_time(photo, taken);
  auto store = openStore(data);
  ASSERT_TRUE(store);

  auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, false);
  ASSERT_TRUE(trashed.ok()) << trashed.error();
  EXPECT_FALSE(fs::exists(photo));
  const TrashEntry entry = onlyEntry(*store);
  EXPECT_TRUE(holds(pathFromUtf8(entry.trashPath), bytes));
  // Shows that the trashed file lies on the volume of the data folder, so it was copied there and
  // not renamed within the photo's drive.
  EXPECT_EQ(volumeRootOf(pathFromUtf8(entry.trashPath)), volumeRootOf(data));
  EXPECT_TRUE(fs::is_empty(store->folder() / "tmp")) << "no temporary copy stays behind";

  // The photo's folder is removed too, so the restore has to create it again.
  fs::remove_all(photo.parent_path());
  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  EXPECT_TRUE(holds(photo, bytes));
  EXPECT_EQ(fs::last_write_time(photo), taken);
  EXPECT_FALSE(fs::exists(pathFromUtf8(entry.trashPath)));
  EXPECT_TRUE(store->listTrash().value().empty());
  // The folder was created anew by the restore, so the photo must be its single entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(photo.parent_path()), fs::directory_iterator()), 1)
      << "no temporary restore copy stays behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossVolumeRoundTrip,
                         ::testing::Values(Placement{"PhotoOnSecondDrive", true},
                                           Placement{"TrashOnSecondDrive", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecondDriveTest, FullTrashVolumeFailsAndKeepsTheOriginal) {
  // 512 << 10 is 524288 bytes, or 512 KiB, for the index and the trashed files together.
  SecondDrive small(scratch / "small", 512 << 10);
  const fs::path photo = scratch / "photos/big.jpg";
  const std::string bytes = placePhoto(photo);
  // Guards the premise: a photo that fitted on the volume would not provoke the failure.
  ASSERT_GT(bytes.size(), 512u << 10);
  auto store = openStore(small.path() / "data");
  ASSERT_TRUE(store);

  auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, false);
  ASSERT_FALSE(trashed.ok());
  // This is the system's text for ENOSPC, so the check tells a full volume from other reasons to
  // fail.
  EXPECT_NE(trashed.error().find("No space left on device"), std::string::npos) << trashed.error();
  EXPECT_TRUE(holds(photo, bytes));
  EXPECT_TRUE(store->listTrash().value().empty());
  EXPECT_TRUE(fs::is_empty(store->folder() / "files"));
  EXPECT_TRUE(fs::is_empty(store->folder() / "tmp"));

  // The failure left nothing that takes room: a small photo still fits.
  testing::writeBytes(scratch / "photos/small.jpg", "small");
  EXPECT_TRUE(store->trashPhoto(utf8Of(scratch / "photos/small.jpg"), std::nullopt, false).ok());
  // Closes the store, whose index lies on the small drive, while that drive is still mounted.
  store.reset();
}

// The copy is in the application's trash on the scratch volume, so only the place to restore to is
// missing. The entry and its file must both survive the refused attempt.
TEST_F(SecondDriveTest, UnpluggedDriveIsNotALostPhoto) {
  const fs::path photo = drive->path() / "2020/summer.jpg";
  const std::string bytes = placePhoto(photo);
  auto store = openStore(scratch / "data");
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->trashPhoto(utf8Of(photo), std::nullopt, false).ok());
  const TrashEntry entry = onlyEntry(*store);

  drive->unmount();
  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::driveNotConnected);
  EXPECT_FALSE(fs::exists(drive->path() / "2020")) << "nothing is written where the drive should be";
  EXPECT_EQ(onlyEntry(*store).entryId, entry.entryId);
  EXPECT_TRUE(holds(pathFromUtf8(entry.trashPath), bytes));

  // The drive comes back without its former folders. That is enough here, because the restore
  // needs only the volume and creates "2020" itself.
  drive->mount();
  restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  EXPECT_TRUE(holds(photo, bytes));
}

TEST_F(SecondDriveTest, SystemTrashOnAnUnpluggedDriveWaitsForIt) {
  // The system trash gets a share folder inside the scratch folder, so the test keeps out of the
  // user's own. For a photo on another volume the freedesktop scheme uses a trash on that volume,
  // named after the user id.
  auto store = openStore(scratch / "data", std::make_unique<FreedesktopTrash>(scratch / "share", ::getuid()));
  ASSERT_TRUE(store);
  const fs::path photo = drive->path() / "a.jpg";
  testing::writeBytes(photo, "pixels");
  auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, true);
  ASSERT_TRUE(trashed.ok()) << trashed.error();
  ASSERT_TRUE(trashed.value().systemTrash);
  const TrashEntry entry = onlyEntry(*store);

  drive->unmount();
  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::driveNotConnected);
  // While the drive is away nobody can tell whether the photo still exists, so the entry must
  // stay.
  EXPECT_EQ(store->listTrash().value().size(), 1u);

  drive->mount();  // another, empty drive at the same place: the photo is not on it
  restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  // With a drive mounted again the absence is certain, so the outcome changes from
  // driveNotConnected to gone and the entry is dropped from the list.
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::gone);
  EXPECT_TRUE(store->listTrash().value().empty());
}

// The trash opened again while the drive is away, with its index or after losing it: the photo in the drive's
// own trash stays known, and comes back once the drive does.
TEST_F(SecondDriveTest, SystemTrashOfADriveAwayAtTheOpeningStaysKnown) {
  // Each call opens the same data and share folders, as a restart would.
  const auto open = [&] {
    return openStore(scratch / "data", std::make_unique<FreedesktopTrash>(scratch / "share", ::getuid()));
  };
  const fs::path photo = drive->path() / "a.jpg";
  testing::writeBytes(photo, "pixels");
  {
    // The inner scope closes the store before the drive is unplugged, so the next opening happens
    // with the drive already away.
    auto store = open();
    ASSERT_TRUE(store->trashPhoto(utf8Of(photo), std::nullopt, true).value().systemTrash);
  }
  // The photo is trashed once and stays in the drive's trash through both rounds. The round with
  // the index kept comes first, since the other deletes it.
  for (const bool indexLost : {false, true}) {
    SCOPED_TRACE(indexLost ? "index lost" : "index kept");
    if (indexLost) {
      // SQLite's write-ahead log and shared-memory file go with the index, so that nothing of the
      // old database is left beside the new one.
      for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(scratch / ("data/trash/index.sqlite" + std::string(suffix)));
    }
    // Unlike unmount() followed by mount() in the test above, unplug() and plugBackIn() keep the
    // contents: the last check reads the same pixels back.
    drive->unplug();
    {
      auto store = open();
      ASSERT_TRUE(store);
      // With the index lost, the record lies on the absent drive, so no entry is expected until it
      // returns.
      if (!indexLost) {
        const TrashEntry entry = onlyEntry(*store);
        EXPECT_EQ(store->restoreFromTrash(entry.entryId).value().outcome, RestoreOutcome::driveNotConnected);
      }
    }
    drive->plugBackIn();
    auto store = open();
    ASSERT_TRUE(store);
    // In the second round the index was deleted, so this path has to come from the drive's own
    // trash.
    EXPECT_EQ(onlyEntry(*store).originalPath, utf8Of(photo));
  }
  auto store = open();
  EXPECT_EQ(store->restoreFromTrash(onlyEntry(*store).entryId).value().outcome, RestoreOutcome::restored);
  EXPECT_TRUE(holds(photo, "pixels"));
}

// Names as long as names can be, from a second drive into either trash and back, also to a place that is
// taken meanwhile. The system trash cannot keep its record of a name longer than 245 bytes: such a photo
// goes to the application's trash on the other drive instead.
struct LongName {
  const char* name;
  // Length of the whole file name, including the four bytes of ".jpg".
  std::size_t bytes;
  bool preferSystemTrash;
};

class LongNameRoundTrip : public SecondDriveTest, public ::testing::WithParamInterface<LongName> {};

TEST_P(LongNameRoundTrip, ComesBackUnderItsOwnName) {
  // "é" is two bytes: a name cut to make room must never end inside it.
  std::string stem = GetParam().bytes % 2 == 0 ? "" : "a";
  while (stem.size() + 4 < GetParam().bytes) stem += "\xC3\xA9";
  // For 212 bytes the stem is 104 times "é", 208 bytes, plus 4. For 255 an "a" comes first to make
  // the length odd: 1 + 125 * 2 + 4.
  const std::string name = stem + ".jpg";
  ASSERT_EQ(name.size(), GetParam().bytes);
  const fs::path photo = drive->path() / "DCIM" / pathFromUtf8(name);
  const std::string bytes = placePhoto(photo);
  auto store = openStore(scratch / "data", std::make_unique<FreedesktopTrash>(scratch / "share", ::getuid()));
  ASSERT_TRUE(store);
  // The record is named after the photo plus ".trashinfo", 10 bytes, and a file name may have 255.
  // So 240 + 10 = 250 fits, while 255 + 10 = 265 does not.
  const bool intoSystemTrash = GetParam().preferSystemTrash && name.size() + 10 <= 255;

  // The second round trashes the photo that the first one restored, so the free place has to be
  // tested first.
  for (const bool placeTaken : {false, true}) {
    SCOPED_TRACE(placeTaken ? "place taken" : "place free");
    auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, GetParam().preferSystemTrash);
    ASSERT_TRUE(trashed.ok()) << trashed.error();
    EXPECT_EQ(trashed.value().systemTrash, intoSystemTrash);
    // A warning is due only when the system trash was asked for and could not be used, which here
    // is the case SystemTrash255.
    EXPECT_EQ(trashed.value().warning.has_value(), GetParam().preferSystemTrash && !intoSystemTrash);
    ASSERT_FALSE(fs::exists(photo));
    if (placeTaken) testing::writeBytes(photo, "another photo");

    auto restored = store->restoreFromTrash(trashed.value().entryId);
    ASSERT_TRUE(restored.ok()) << restored.error();
    ASSERT_EQ(restored.value().outcome, RestoreOutcome::restored);
    const fs::path back = pathFromUtf8(restored.value().restoredPath);
    EXPECT_TRUE(holds(back, bytes));
    // Adding " (2)" takes 4 bytes: a name of 240 grows to 244, but one of 255 would reach 259, so
    // its stem has to be shortened.
    EXPECT_LE(utf8Of(back.filename()).size(), 255u);
    EXPECT_TRUE(isValidUtf8(utf8Of(back.filename()))) << "cut inside a character";
    if (placeTaken) {
      EXPECT_NE(back, photo);
      EXPECT_TRUE(holds(photo, "another photo"));
      // The number goes before the extension, so the restored file still ends in ".jpg".
      EXPECT_NE(utf8Of(back.filename()).find(" (2).jpg"), std::string::npos) << back;
    } else {
      EXPECT_EQ(back, photo);
    }
    EXPECT_TRUE(store->listTrash().value().empty());
    // When the place was taken, the folder holds the other photo and the restored one, otherwise
    // just the restored one.
    EXPECT_EQ(std::distance(fs::directory_iterator(photo.parent_path()), fs::directory_iterator()), placeTaken ? 2 : 1)
        << "no temporary stays behind";
  }
}

// Each length runs against both trashes, and only 255 bytes with the system trash preferred has to
// fall back.
INSTANTIATE_TEST_SUITE_P(Cases, LongNameRoundTrip,
                         ::testing::Values(LongName{"AppTrash212", 212, false}, LongName{"AppTrash240", 240, false},
                                           LongName{"AppTrash255", 255, false}, LongName{"SystemTrash212", 212, true},
                                           LongName{"SystemTrash240", 240, true},
                                           LongName{"SystemTrash255", 255, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandel::engine::trash
