// A folder swapped for a link between the scan and a change to files: every
// trash step refuses the path rather than follow the link out of the folder
// the person chose, on both trashes, and a purge or a recovery never follows
// an entry folder swapped for a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include "photo/content_hash.h"
#include "photo_files.h"
#include "scratch_folder.h"
#include "scratch_trash.h"
#include "trash/file_ops.h"
#include "trash/trash_index.h"
#include "trash/trash_store.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

class LinksOnTheWayTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { openStore(); }

  void openStore() {
    store.reset();
    auto opened = openScratchTrash(scratch);
    ASSERT_TRUE(opened.ok()) << opened.error();
    store = std::move(opened.value());
  }

  bool systemTrash() const { return GetParam(); }
  fs::path dataHome() const { return scratchDataHome(scratch); }
  fs::path album() const { return scratch / "photos/album"; }
  fs::path outside() const { return scratch / "outside"; }

  // The album the scan saw becomes a link to a folder outside the chosen ones,
  // holding another photo under the same name.
  void swapAlbumForALink() {
    fs::rename(album(), scratch / "photos/album-moved");
    fs::create_directories(outside());
    writeBytes(outside() / "p.jpg", "a photo outside");
    fs::create_directory_symlink(outside(), album());
  }

  std::vector<std::string> systemTrashFiles() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (fs::directory_iterator it(dataHome() / "Trash/files", ignored), end; !ignored && it != end; ++it) {
      names.push_back(it->path().filename().string());
    }
    return names;
  }

  ScratchFolder scratch;
  std::unique_ptr<TrashStore> store;
};

INSTANTIATE_TEST_SUITE_P(BothTrashes, LinksOnTheWayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "system" : "app"; });

TEST_P(LinksOnTheWayTest, TrashAndPermanentDeleteRefuseAPathThatLeadsThroughALink) {
  writeBytes(album() / "p.jpg", "the scanned photo");
  swapAlbumForALink();
  const fs::path path = album() / "p.jpg";

  auto trashed = store->trashPhoto(utf8Of(path), std::nullopt, systemTrash());
  ASSERT_FALSE(trashed.ok());
  EXPECT_NE(trashed.error().find("is a link"), std::string::npos) << trashed.error();
  EXPECT_NE(trashed.error().find(utf8Of(path)), std::string::npos) << "the refusal names the photo";
  EXPECT_TRUE(trashed.error().ends_with(kChangedSinceScan)) << "the place changed since the scan saw it";

  const auto stamp = stampOf(outside() / "p.jpg");
  ASSERT_TRUE(stamp);
  auto deleted = store->permanentlyDeleteOffDrivePhoto(
      utf8Of(path), ScannedFile{stamp->sizeBytes, stamp->modifiedNs, hashFileContents(outside() / "p.jpg")});
  ASSERT_FALSE(deleted.ok());
  EXPECT_NE(deleted.error().find("is a link"), std::string::npos) << deleted.error();

  // A file link named like a photo is not the photo either.
  fs::create_symlink(outside() / "p.jpg", scratch / "photos/link.jpg");
  EXPECT_FALSE(store->trashPhoto(utf8Of(scratch / "photos/link.jpg"), std::nullopt, systemTrash()).ok());
  EXPECT_FALSE(store
                   ->permanentlyDeleteOffDrivePhoto(
                       utf8Of(scratch / "photos/link.jpg"),
                       ScannedFile{stamp->sizeBytes, stamp->modifiedNs, hashFileContents(outside() / "p.jpg")})
                   .ok());

  EXPECT_TRUE(holds(outside() / "p.jpg", "a photo outside"));
  EXPECT_TRUE(fs::is_symlink(scratch / "photos/link.jpg"));
  EXPECT_TRUE(store->listTrash().value().empty());
  EXPECT_TRUE(systemTrashFiles().empty());
}

TEST_P(LinksOnTheWayTest, RestoreNeverFollowsAFolderThatBecameALink) {
  writeBytes(album() / "p.jpg", "the scanned photo");
  auto trashed = store->trashPhoto(utf8Of(album() / "p.jpg"), std::nullopt, systemTrash());
  ASSERT_TRUE(trashed.ok()) << trashed.error();
  ASSERT_EQ(trashed.value().systemTrash, systemTrash());
  swapAlbumForALink();
  fs::remove(outside() / "p.jpg");

  auto refused = store->restoreFromTrash(trashed.value().entryId);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("is a link"), std::string::npos) << refused.error();
  EXPECT_TRUE(fs::is_empty(outside())) << "nothing went out through the link";
  ASSERT_EQ(store->listTrash().value().size(), 1u) << "the photo stays listed";

  // With the link gone the photo comes back to its own folder, made again.
  fs::remove(album());
  auto restored = store->restoreFromTrash(trashed.value().entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  EXPECT_TRUE(holds(album() / "p.jpg", "the scanned photo"));
  EXPECT_FALSE(fs::is_symlink(album()));
}

TEST(TrashPurgeLinks, PurgeAndRecoveryNeverFollowAnEntryFolderSwappedForALink) {
  ScratchFolder scratch;
  const fs::path data = scratch / "data";
  const fs::path outside = scratch / "outside";
  std::string id;
  fs::path copy;
  {
    auto store = TrashStore::open(data, nullptr).value();
    writeBytes(scratch / "photos/p.jpg", "the photo");
    auto trashed = store->trashPhoto(utf8Of(scratch / "photos/p.jpg"), std::nullopt, false);
    ASSERT_TRUE(trashed.ok()) << trashed.error();
    id = trashed.value().entryId;
    copy = pathFromUtf8(store->listTrash().value().at(0).trashPath);
    // The entry's folder becomes a link to a folder outside with a file of the copy's name.
    fs::rename(copy.parent_path(), scratch / "moved-entry");
    fs::create_directories(outside);
    writeBytes(outside / copy.filename(), "not the trash copy");
    fs::create_directory_symlink(outside, copy.parent_path());

    auto purged = store->removeTrashEntries({id});
    ASSERT_FALSE(purged.ok());
    EXPECT_NE(purged.error().find("is a link"), std::string::npos) << purged.error();
    EXPECT_TRUE(holds(outside / copy.filename(), "not the trash copy"));
    EXPECT_EQ(store->listTrash().value().size(), 1u) << "the entry stays listed";
  }
  // A purge a crash cut short is finished at the next opening, never through the link.
  ASSERT_TRUE(TrashIndex::open(data / "trash/index.sqlite").value().index->setState(id, EntryState::purging).ok());
  auto reopened = TrashStore::open(data, nullptr);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_TRUE(holds(outside / copy.filename(), "not the trash copy"));
  EXPECT_TRUE(holds(scratch / "moved-entry" / copy.filename(), "the photo"));
}

}  // namespace
}  // namespace zandel::engine::trash
