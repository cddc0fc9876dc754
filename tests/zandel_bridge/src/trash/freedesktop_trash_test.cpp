// The freedesktop.org trash, for real: the home trash beside the data home
// and the trash folders at the top of another volume.
#include "trash/freedesktop_trash.h"

#include <regex>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "photo_files.h"
#include "scratch_folder.h"
#include "scratch_trash.h"
#include "second_drive.h"
#include "trash/file_ops.h"
#include "trash/trash_store.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

// Photos are moved into the system trash through a TrashStore, and the files/ and info/ folders on
// disk are then compared with what the store lists. The first suite uses the home trash inside the
// scratch data home. The second reuses its fixture with a second drive and checks which trash
// folder at the drive's top is chosen. Deletion dates differ from run to run, so whole records are
// matched by a pattern such as this one.
const std::string kDate = R"(DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)";

class SystemTrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = openScratchTrash(scratch);
    ASSERT_TRUE(opened.ok()) << opened.error();
    store = std::move(opened.value());
  }

  fs::path dataHome() const { return scratchDataHome(scratch); }
  fs::path homeTrash() const { return dataHome() / "Trash"; }

  // Trashes one photo and returns its listed entry, found by id, because the tests need its
  // trashPath. A photo that did not land in the system trash fails here. A function that returns a
  // value cannot use ASSERT, so failures are recorded and an empty entry comes back.
  TrashEntry trash(const fs::path& photo) {
    auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, true);
    EXPECT_TRUE(trashed.ok()) << trashed.error();
    EXPECT_TRUE(trashed.ok() && trashed.value().systemTrash);
    for (const TrashEntry& entry : store->listTrash().value()) {
      if (trashed.ok() && entry.entryId == trashed.value().entryId) return entry;
    }
    ADD_FAILURE() << "the entry is not listed";
    return {};
  }

  // Declared before the store, so it is destroyed after it: the store closes while its folder
  // still exists.
  ScratchFolder scratch;
  std::unique_ptr<TrashStore> store;
};

TEST_F(SystemTrashTest, HomeTrashFollowsTheFreedesktopLayout) {
  const fs::path photo = scratch / "my photos/IMG 1.jpg";
  writeBytes(photo, "first");
  ASSERT_TRUE(store->systemTrashAvailable(utf8Of(photo)));

  const TrashEntry entry = trash(photo);
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_EQ(pathFromUtf8(entry.trashPath), homeTrash() / "files/IMG 1.jpg");
  EXPECT_TRUE(holds(homeTrash() / "files/IMG 1.jpg", "first"));
  // The record is expected to hold the absolute path with links resolved and spaces written as
  // %20, hence the canonical form of the scratch folder.
  const std::string escaped = std::regex_replace(utf8Of(fs::canonical(scratch.path())), std::regex(" "), "%20");
  // regex_match covers the whole text, so an extra line or another order of Path and DeletionDate
  // fails too.
  EXPECT_TRUE(
      std::regex_match(readBytes(homeTrash() / "info/IMG 1.jpg.trashinfo"),
                       std::regex("\\[Trash Info\\]\nPath=" + escaped + "/my%20photos/IMG%201.jpg\n" + kDate + "\n")))
      << readBytes(homeTrash() / "info/IMG 1.jpg.trashinfo");
  struct stat info {};
  ASSERT_EQ(::stat(homeTrash().c_str(), &info), 0);
  // The mask drops the file type bits. What remains must be 0700, with no access for group or
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the home trash is private";

  // The same name again takes the next free one, with its own record.
  writeBytes(scratch / "elsewhere/IMG 1.jpg", "second");
  // The number goes before the extension and starts at 2: "IMG 1.jpg" is taken, so the photo
  // becomes "IMG 1.2.jpg" and its record "IMG 1.2.jpg.trashinfo".
  const TrashEntry again = trash(scratch / "elsewhere/IMG 1.jpg");
  EXPECT_EQ(pathFromUtf8(again.trashPath), homeTrash() / "files/IMG 1.2.jpg");
  EXPECT_TRUE(holds(homeTrash() / "files/IMG 1.2.jpg", "second"));
  EXPECT_NE(readBytes(homeTrash() / "info/IMG 1.2.jpg.trashinfo").find("/elsewhere/IMG%201.jpg\n"), std::string::npos);
}

TEST_F(SystemTrashTest, ExistingRecordReservesItsName) {
  // A record without its file (left by another program) is never overwritten.
  writeBytes(homeTrash() / "info/a.jpg.trashinfo", "someone else's");
  writeBytes(scratch / "a.jpg", "mine");
  const TrashEntry entry = trash(scratch / "a.jpg");
  // files/a.jpg itself is free. The record alone makes the name taken, since a file and its record
  // must share one name.
  EXPECT_EQ(pathFromUtf8(entry.trashPath), homeTrash() / "files/a.2.jpg");
  EXPECT_EQ(readBytes(homeTrash() / "info/a.jpg.trashinfo"), "someone else's");
  EXPECT_TRUE(fs::exists(homeTrash() / "info/a.2.jpg.trashinfo"));
}

TEST_F(SystemTrashTest, RestoreTakesThePhotoOutOfTheTrash) {
  writeBytes(scratch / "photos/a.jpg", "pixels");
  const TrashEntry entry = trash(scratch / "photos/a.jpg");
  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  EXPECT_TRUE(holds(scratch / "photos/a.jpg", "pixels"));
  // Both halves have to go: a .trashinfo left behind would describe a photo that is no longer in
  // the trash.
  EXPECT_FALSE(fs::exists(homeTrash() / "files/a.jpg"));
  EXPECT_FALSE(fs::exists(homeTrash() / "info/a.jpg.trashinfo"));
  EXPECT_TRUE(store->listTrash().value().empty());
}

// The person emptied the trash and trashed another photo of the same name
// elsewhere: the entry's place now holds a different file, which a restore
// must not take for the photo.
TEST_F(SystemTrashTest, AnotherFileAtTheEntrysPlaceIsNotRestored) {
  writeBytes(scratch / "photos/a.jpg", "pixels");
  const TrashEntry entry = trash(scratch / "photos/a.jpg");
  fs::remove(pathFromUtf8(entry.trashPath));
  // The .trashinfo is left as it was and still names photos/a.jpg, so path and record both seem to
  // fit. Only the file itself shows the difference, here 13 bytes instead of 6.
  writeBytes(pathFromUtf8(entry.trashPath), "another photo");
  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::gone);
  EXPECT_FALSE(fs::exists(scratch / "photos/a.jpg"));
  EXPECT_TRUE(holds(pathFromUtf8(entry.trashPath), "another photo")) << "the other file stays in the trash";
  EXPECT_TRUE(fs::exists(homeTrash() / "info/a.jpg.trashinfo"));
  // The entry is dropped although nothing was restored, as its photo can no longer be found there.
  EXPECT_TRUE(store->listTrash().value().empty());
}

TEST_F(SystemTrashTest, EmptiedTrashMakesTheEntryGone) {
  writeBytes(scratch / "a.jpg", "pixels");
  const TrashEntry entry = trash(scratch / "a.jpg");
  fs::remove(homeTrash() / "files/a.jpg");
  fs::remove(homeTrash() / "info/a.jpg.trashinfo");
  // With both halves gone the restore still succeeds as a call. The loss is told by the outcome,
  // and the entry leaves the list.
  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::gone);
  EXPECT_TRUE(store->listTrash().value().empty());
  EXPECT_FALSE(fs::exists(scratch / "a.jpg"));
}

TEST_F(SystemTrashTest, RemovingAnEntryLeavesThePhotoInTheTrash) {
  writeBytes(scratch / "a.jpg", "pixels");
  const TrashEntry entry = trash(scratch / "a.jpg");
  // For a system trash entry, removal makes the store forget it and deletes nothing: the photo and
  // its .trashinfo stay for the desktop to show.
  ASSERT_TRUE(store->removeTrashEntries({entry.entryId}).ok());
  EXPECT_TRUE(store->listTrash().value().empty());
  EXPECT_TRUE(holds(homeTrash() / "files/a.jpg", "pixels"));
  EXPECT_TRUE(fs::exists(homeTrash() / "info/a.jpg.trashinfo"));
}

TEST_F(SystemTrashTest, AvailabilityNeverFails) {
  writeBytes(scratch / "a.jpg", "pixels");
  fs::create_directories(scratch / "album");
  EXPECT_TRUE(store->systemTrashAvailable(utf8Of(scratch / "a.jpg")));
  // A missing file, a folder and an empty path all answer with a plain false, so a caller can ask
  // about a path without checking it first.
  EXPECT_FALSE(store->systemTrashAvailable(utf8Of(scratch / "missing.jpg")));
  EXPECT_FALSE(store->systemTrashAvailable(utf8Of(scratch / "album")));
  EXPECT_FALSE(store->systemTrashAvailable(""));
}

struct TopdirCase {
  const char* name;
  // Runs on the drive before the photo is written and trashed, to set up the shared .Trash folder
  // or leave it out.
  std::function<void(const fs::path& topdir)> prepare;
  std::string trashDir;  // relative to the volume's top
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one SystemTrashTest already has.
class TopdirTrashTest : public SystemTrashTest, public ::testing::WithParamInterface<TopdirCase> {
 protected:
  void SetUp() override {
    // Skipping returns before the store is opened, and the test body does not run. TearDown still
    // does, where resetting the null pointer does nothing.
    if (auto why = SecondDrive::whyUnavailable()) GTEST_SKIP() << *why;
    SystemTrashTest::SetUp();
    drive = std::make_unique<SecondDrive>(scratch / "drive", 4 << 20);
  }
  // The drive lies inside the scratch folder, so it must go before that folder is removed.
  void TearDown() override { drive.reset(); }

  std::unique_ptr<SecondDrive> drive;
};

TEST_P(TopdirTrashTest, UsesTheTrashAtTheTopOfThePhotosVolume) {
  const TopdirCase& c = GetParam();
  const fs::path top = drive->path();
  c.prepare(top);
  writeBytes(top / "album/IMG_7.jpg", "pixels");
  ASSERT_TRUE(store->systemTrashAvailable(utf8Of(top / "album/IMG_7.jpg")));

  const TrashEntry entry = trash(top / "album/IMG_7.jpg");
  const fs::path trashDir = top / c.trashDir;
  EXPECT_EQ(pathFromUtf8(entry.trashPath), trashDir / "files/IMG_7.jpg");
  EXPECT_TRUE(holds(trashDir / "files/IMG_7.jpg", "pixels"));
  // Paths on other volumes are recorded relative to the top, so they survive another mount point.
  EXPECT_TRUE(std::regex_match(readBytes(trashDir / "info/IMG_7.jpg.trashinfo"),
                               std::regex("\\[Trash Info\\]\nPath=album/IMG_7.jpg\n" + kDate + "\n")))
      << readBytes(trashDir / "info/IMG_7.jpg.trashinfo");
  // The photo must stay on its own drive, not be carried over to the home trash.
  EXPECT_FALSE(fs::exists(homeTrash() / "files/IMG_7.jpg"));

  // The record holds only album/IMG_7.jpg, yet the photo must return to its full place on the
  // drive.
  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_TRUE(holds(top / "album/IMG_7.jpg", "pixels"));
}

// User 1000, for example, gets .Trash-1000 at the top of the drive, or .Trash/1000 inside a shared
// folder that qualifies.
const std::string kUid = std::to_string(::getuid());

INSTANTIATE_TEST_SUITE_P(Cases, TopdirTrashTest,
                         ::testing::Values(TopdirCase{"NoSharedTrash", [](const fs::path&) {}, ".Trash-" + kUid},
                                           TopdirCase{"StickySharedTrash",
                                                      [](const fs::path& top) {
                                                        fs::create_directory(top / ".Trash");
                                                        // The mode is set in a separate step because the
                                                        // umask would take bits away at creation. The sticky
                                                        // bit, the leading 1, is what makes this shared
                                                        // folder acceptable.
                                                        fs::permissions(top / ".Trash", fs::perms(01777));
                                                      },
                                                      ".Trash/" + kUid},
                                           TopdirCase{"SharedTrashNotSticky",
                                                      [](const fs::path& top) {
                                                        fs::create_directory(top / ".Trash");
                                                        // Same folder without the sticky bit: users could
                                                        // then delete each other's files, so the user's own
                                                        // .Trash-<uid> is expected instead.
                                                        fs::permissions(top / ".Trash", fs::perms(0777));
                                                      },
                                                      ".Trash-" + kUid},
                                           TopdirCase{"SharedTrashIsALink",
                                                      [](const fs::path& top) {
                                                        fs::create_directory(top / "elsewhere");
                                                        // The link's target has the very mode that is
                                                        // accepted above, so being a link is the one reason
                                                        // left to pass it over.
                                                        fs::permissions(top / "elsewhere", fs::perms(01777));
                                                        fs::create_directory_symlink(top / "elsewhere", top / ".Trash");
                                                      },
                                                      ".Trash-" + kUid}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandel::engine::trash
