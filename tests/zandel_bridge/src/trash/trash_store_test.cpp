// The application's trash on one volume: moving in, listing, restoring,
// purging and deleting for good, with real files.
#include "trash/trash_store.h"

#include <future>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "photo/content_hash.h"
#include "photo_files.h"
#include "scratch_folder.h"
#include "trash/file_ops.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

// A system trash that offers to take everything and then refuses, like a full Recycle Bin.
class RefusingTrash : public SystemTrash {
 public:
  // Saying yes here is what leads the store on to take(), where the refusal comes.
  bool canTake(const fs::path&) override { return true; }
  // Fails without calling the BeforeMove callback or touching the file, so the photo is still in
  // its place for the store's own trash to take.
  Fallible<SystemTrashItem> take(const fs::path&, const BeforeMove&) override {
    return Fallible<SystemTrashItem>::failure("not taken");
  }
};

// A system trash that declines in canTake(). Being asked to take a photo all the same fails the
// running test, so the fixture's default also checks that the store respects the answer.
class UnavailableTrash : public SystemTrash {
 public:
  bool canTake(const fs::path&) override { return false; }
  Fallible<SystemTrashItem> take(const fs::path&, const BeforeMove&) override {
    ADD_FAILURE() << "an unavailable system trash must not be asked";
    return Fallible<SystemTrashItem>::failure("unexpected");
  }
};

// Gives each test its own scratch folder and a store opened in its "data" folder. Tests that need
// another system trash, or a restart, call openStore again over the same data.
class TrashStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { openStore(std::make_unique<UnavailableTrash>()); }

  void openStore(std::unique_ptr<SystemTrash> systemTrash) {
    // The old store is closed before the new one opens the same folder, so a second call acts like
    // a restart of the application.
    store.reset();
    auto opened = TrashStore::open(scratch / "data", std::move(systemTrash));
    // ASSERT_TRUE leaves only this function; a test calling openStore itself runs on after a
    // failure here.
    ASSERT_TRUE(opened.ok()) << opened.error();
    store = std::move(opened.value());
  }

  // Trashes a photo and returns its entry as the list shows it, not as trashPhoto reported it, so
  // callers compare against what the index holds. A failure is recorded without stopping the test.
  TrashEntry trash(const fs::path& photo) {
    auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, false);
    EXPECT_TRUE(trashed.ok()) << trashed.error();
    return findEntry(trashed.ok() ? trashed.value().entryId : "");
  }

  TrashEntry findEntry(const std::string& id) {
    for (const TrashEntry& entry : store->listTrash().value()) {
      if (entry.entryId == id) return entry;
    }
    // An id that is not listed fails the test and yields a blank entry, so the caller's later
    // checks may fail as well.
    ADD_FAILURE() << "no entry " << id;
    return {};
  }

  // Declared before the store so that it is destroyed after it: the store closes while its folder
  // is still there.
  ScratchFolder scratch;
  std::unique_ptr<TrashStore> store;
};

TEST_F(TrashStoreTest, TrashAndRestoreRoundTripKeepsEveryByte) {
  const fs::path photo = scratch / "photos/2021/IMG_0042.jpg";
  const std::string bytes = placePhoto(photo);
  // Taken before the move, so that the entry's time can be held between two readings of the clock;
  // comparing with one reading would fail when the second changes in between.
  const std::int64_t before = nowSeconds();

  auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, true);
  ASSERT_TRUE(trashed.ok()) << trashed.error();
  EXPECT_FALSE(trashed.value().systemTrash);
  EXPECT_FALSE(trashed.value().warning) << "an unavailable system trash is no refusal";
  EXPECT_FALSE(fs::exists(photo));

  const TrashEntry entry = findEntry(trashed.value().entryId);
  EXPECT_EQ(entry.originalPath, utf8Of(photo));
  EXPECT_FALSE(entry.systemTrash);
  EXPECT_GE(entry.trashedAt, before);
  EXPECT_LE(entry.trashedAt, nowSeconds());
  EXPECT_TRUE(holds(pathFromUtf8(entry.trashPath), bytes));
  EXPECT_EQ(pathFromUtf8(entry.trashPath).filename(), "IMG_0042.jpg") << "the copy keeps the photo's name";

  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  EXPECT_TRUE(holds(photo, bytes));
  EXPECT_TRUE(store->listTrash().value().empty());
  // Restoring clears away the entry's own folder too, not just the photo in it and the row.
  EXPECT_FALSE(fs::exists(pathFromUtf8(entry.trashPath).parent_path()));
}

// Two photos with the same file name must not collide. Both keep "same.jpg", so it is the id that
// keeps their copies apart, and the contents read back show that neither overwrote the other.
TEST_F(TrashStoreTest, EachEntryGetsAFreshRandomHexId) {
  writeBytes(scratch / "a/same.jpg", "first");
  writeBytes(scratch / "b/same.jpg", "second");
  const TrashEntry first = trash(scratch / "a/same.jpg");
  const TrashEntry second = trash(scratch / "b/same.jpg");
  const std::regex hex("[0-9a-f]{32}");
  EXPECT_TRUE(std::regex_match(first.entryId, hex)) << first.entryId;
  EXPECT_TRUE(std::regex_match(second.entryId, hex)) << second.entryId;
  EXPECT_NE(first.entryId, second.entryId);
  EXPECT_EQ(readBytes(pathFromUtf8(first.trashPath)), "first");
  EXPECT_EQ(readBytes(pathFromUtf8(second.trashPath)), "second");
  ASSERT_EQ(store->listTrash().value().size(), 2u);
  // Random ids cannot give this order, and both photos may well be trashed within the same second,
  // so the list has to keep the order of arrival itself.
  EXPECT_EQ(store->listTrash().value()[0].entryId, first.entryId) << "listed in the order trashed";
}

// A refusal is not a failure of the whole call: the photo lands in the application's trash, and
// the system trash's own words come back as the warning. Contrast the round trip above, where
// canTake() says no and there is no warning.
TEST_F(TrashStoreTest, RefusedSystemTrashFallsBackWithItsReason) {
  openStore(std::make_unique<RefusingTrash>());
  writeBytes(scratch / "photo.jpg", "pixels");
  auto trashed = store->trashPhoto(utf8Of(scratch / "photo.jpg"), std::nullopt, true);
  ASSERT_TRUE(trashed.ok()) << trashed.error();
  EXPECT_FALSE(trashed.value().systemTrash);
  EXPECT_EQ(trashed.value().warning, "not taken");
  EXPECT_EQ(readBytes(pathFromUtf8(findEntry(trashed.value().entryId).trashPath)), "pixels");
}

TEST_F(TrashStoreTest, FailedTrashLeavesNoRow) {
  const struct {
    const char* name;
    // A function and not a path, because the scratch folder is known only once the test runs.
    std::function<fs::path(const ScratchFolder&)> prepare;
  } cases[] = {
      {"missing file", [](const ScratchFolder& s) { return s / "never-there.jpg"; }},
      {"folder",
       [](const ScratchFolder& s) {
         fs::create_directories(s / "album");
         return s / "album";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto trashed = store->trashPhoto(utf8Of(c.prepare(scratch)), std::nullopt, false);
    EXPECT_FALSE(trashed.ok());
    EXPECT_FALSE(trashed.error().empty());
  }
  EXPECT_TRUE(store->listTrash().value().empty());
  // A failed move must not leave an empty entry folder behind either, which the list alone would
  // not show.
  EXPECT_TRUE(fs::is_empty(store->folder() / "files"));
}

// One way the world can change between trashing and restoring, with the result expected of the
// restore.
struct RestoreCase {
  const char* name;
  // Changes the world after the photo "holiday/beach.jpg" was trashed.
  std::function<void(const ScratchFolder&, const TrashEntry&)> meanwhile;
  RestoreOutcome outcome;
  // Read only when the outcome is `restored`, so the case that ends as `gone` leaves it empty.
  const char* restoredAs;  // relative to the scratch folder
};

class RestoreTest : public TrashStoreTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, PutsThePhotoBackWithoutOverwriting) {
  const RestoreCase& c = GetParam();
  const fs::path photo = scratch / "holiday/beach.jpg";
  writeBytes(photo, "the trashed photo");
  const TrashEntry entry = trash(photo);
  // Has to run between trashing and restoring: the cases occupy the freed place, remove the folder
  // or delete the copy named by the entry.
  c.meanwhile(scratch, entry);

  auto restored = store->restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, c.outcome);
  if (c.outcome == RestoreOutcome::restored) {
    // The result carries the place really used, which differs from the entry's original path when
    // that was occupied.
    EXPECT_EQ(pathFromUtf8(restored.value().restoredPath), scratch / c.restoredAs);
    EXPECT_EQ(readBytes(scratch / c.restoredAs), "the trashed photo");
  }
  EXPECT_TRUE(store->listTrash().value().empty()) << "restored and gone entries leave the list";
}

// Numbering starts at 2 because the occupant counts as the first: with "beach.jpg" taken the photo
// becomes "beach (2).jpg", and with that taken too "beach (3).jpg". A removed folder is made
// again, while a missing copy ends as `gone` and still drops the row.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreTest,
    ::testing::Values(
        RestoreCase{"FreePlace", [](const ScratchFolder&, const TrashEntry&) {}, RestoreOutcome::restored,
                    "holiday/beach.jpg"},
        RestoreCase{"OccupiedPlace",
                    [](const ScratchFolder& s, const TrashEntry&) { writeBytes(s / "holiday/beach.jpg", "newer"); },
                    RestoreOutcome::restored, "holiday/beach (2).jpg"},
        RestoreCase{"OccupiedTwice",
                    [](const ScratchFolder& s, const TrashEntry&) {
                      writeBytes(s / "holiday/beach.jpg", "newer");
                      writeBytes(s / "holiday/beach (2).jpg", "newest");
                    },
                    RestoreOutcome::restored, "holiday/beach (3).jpg"},
        RestoreCase{"FolderRemoved", [](const ScratchFolder& s, const TrashEntry&) { fs::remove_all(s / "holiday"); },
                    RestoreOutcome::restored, "holiday/beach.jpg"},
        RestoreCase{"TrashCopyMissing",
                    [](const ScratchFolder&, const TrashEntry& e) { fs::remove(pathFromUtf8(e.trashPath)); },
                    RestoreOutcome::gone, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases above check where the trashed photo went; this one checks that the file already in its
// place keeps its bytes.
TEST_F(TrashStoreTest, OccupiedPlaceKeepsItsOccupant) {
  const fs::path photo = scratch / "beach.jpg";
  writeBytes(photo, "old");
  const TrashEntry entry = trash(photo);
  writeBytes(photo, "new");
  ASSERT_TRUE(store->restoreFromTrash(entry.entryId).ok());
  EXPECT_EQ(readBytes(photo), "new");
  EXPECT_EQ(readBytes(scratch / "beach (2).jpg"), "old");
}

// The id has the right form but was never given out. That is an answer, not an error: the call
// succeeds and the outcome says `gone`.
TEST_F(TrashStoreTest, UnknownEntryRestoresAsGone) {
  auto restored = store->restoreFromTrash("0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(restored.ok());
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::gone);
}

TEST_F(TrashStoreTest, RemoveDeletesCopiesAndIgnoresUnknownIds) {
  writeBytes(scratch / "a.jpg", "a");
  writeBytes(scratch / "b.jpg", "b");
  writeBytes(scratch / "c.jpg", "c");
  const TrashEntry a = trash(scratch / "a.jpg");
  const TrashEntry b = trash(scratch / "b.jpg");
  const TrashEntry c = trash(scratch / "c.jpg");

  // The unknown id stands between two real ones, so stopping at it would leave c's copy behind and
  // fail the checks below.
  auto removed = store->removeTrashEntries({a.entryId, "not-an-entry", c.entryId});
  ASSERT_TRUE(removed.ok()) << removed.error();
  EXPECT_FALSE(fs::exists(pathFromUtf8(a.trashPath)));
  EXPECT_FALSE(fs::exists(pathFromUtf8(c.trashPath).parent_path()));
  ASSERT_EQ(store->listTrash().value().size(), 1u);
  EXPECT_EQ(store->listTrash().value()[0].entryId, b.entryId);
  EXPECT_EQ(readBytes(pathFromUtf8(b.trashPath)), "b");
}

TEST_F(TrashStoreTest, CopyThatCannotBeDeletedKeepsItsRow) {
  writeBytes(scratch / "stuck.jpg", "stuck");
  writeBytes(scratch / "free.jpg", "free");
  const TrashEntry stuck = trash(scratch / "stuck.jpg");
  const TrashEntry free = trash(scratch / "free.jpg");
  // A non-empty folder in the copy's place cannot be deleted as a file, even by root.
  fs::remove(pathFromUtf8(stuck.trashPath));
  // writeBytes makes the missing parent folders, so the copy's path itself becomes a folder with
  // one file in it.
  writeBytes(pathFromUtf8(stuck.trashPath) / "inside", "x");

  // The stuck entry comes first on purpose: the free one is deleted only if the store carries on
  // after a failure. The call still fails as a whole, with the stuck path in its message.
  auto removed = store->removeTrashEntries({stuck.entryId, free.entryId});
  EXPECT_FALSE(removed.ok());
  EXPECT_NE(removed.error().find(stuck.trashPath), std::string::npos) << removed.error();
  ASSERT_EQ(store->listTrash().value().size(), 1u);
  // The row stays as long as its copy does, so the entry can still be found and removed later.
  EXPECT_EQ(store->listTrash().value()[0].entryId, stuck.entryId);
  EXPECT_FALSE(fs::exists(pathFromUtf8(free.trashPath))) << "the other id is still handled";
}

// The entry may not depend on the cached thumbnail it was given: the cache is deleted, yet the
// entry's thumbnail still reads "small". It belongs to the entry and goes when the entry is
// removed.
TEST_F(TrashStoreTest, ThumbnailStaysValidWhileTrashed) {
  writeBytes(scratch / "cache/thumb-1.jpg", "small");
  writeBytes(scratch / "photo.jpg", "large");
  auto trashed = store->trashPhoto(utf8Of(scratch / "photo.jpg"), utf8Of(scratch / "cache/thumb-1.jpg"), false);
  ASSERT_TRUE(trashed.ok()) << trashed.error();
  fs::remove_all(scratch / "cache");  // the thumbnail cache is pruned meanwhile

  const TrashEntry entry = findEntry(trashed.value().entryId);
  ASSERT_TRUE(entry.thumbnailPath);
  EXPECT_EQ(readBytes(pathFromUtf8(*entry.thumbnailPath)), "small");
  ASSERT_TRUE(store->removeTrashEntries({entry.entryId}).ok());
  EXPECT_FALSE(fs::exists(pathFromUtf8(*entry.thumbnailPath)));
}

// Holds a move halfway on a second thread and lists from this one. If listing waited for the move,
// the test would hang, because the move is released only after the list has been read.
TEST_F(TrashStoreTest, ListingDoesNotWaitForAMoveUnderWay) {
  writeBytes(scratch / "photo.jpg", "pixels");
  std::promise<void> reached, release;
  // A shared_future can be copied where a plain future cannot, which keeps the lambda copyable, as
  // a std::function requires.
  store->setStepHook([&, released = release.get_future().share()](TrashStep step) {
    // The other steps pass straight through. A promise can be set only once, so this hook serves a
    // single trashed photo.
    if (step != TrashStep::pendingRowWritten) return;
    reached.set_value();
    released.wait();
  });
  std::thread mover([&] { EXPECT_TRUE(store->trashPhoto(utf8Of(scratch / "photo.jpg"), std::nullopt, false).ok()); });
  // Without this wait the list could be read before the move had begun, and would be empty for the
  // wrong reason.
  reached.get_future().wait();

  auto listed = store->listTrash();
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_TRUE(listed.value().empty()) << "a move under way is not listed";

  // Must come before join(), since the mover is still blocked in the hook.
  release.set_value();
  mover.join();
  EXPECT_EQ(store->listTrash().value().size(), 1u);
}

TEST_F(TrashStoreTest, IndexOutlivesTheStore) {
  writeBytes(scratch / "photo.jpg", "pixels");
  const TrashEntry entry = trash(scratch / "photo.jpg");
  // Opens a new store over the same folder, so what it lists can only come from disk.
  openStore(std::make_unique<UnavailableTrash>());
  const auto listed = store->listTrash().value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].entryId, entry.entryId);
  EXPECT_EQ(listed[0].trashPath, entry.trashPath);
  EXPECT_EQ(listed[0].trashedAt, entry.trashedAt);
}

// Builds the claim a scan would have recorded: size, modification time and content hash as they
// are now. A file that gives no stamp yields an empty claim, the same as "nothing known".
ScannedFile scannedNow(const fs::path& path) {
  const auto stamp = stampOf(path);
  if (!stamp) return {};
  return ScannedFile{stamp->sizeBytes, stamp->modifiedNs, hashFileContents(path)};
}

TEST_F(TrashStoreTest, PermanentDeleteRemovesTheFileOrSaysWhyNot) {
  writeBytes(scratch / "photo.jpg", "pixels");
  const ScannedFile scanned = scannedNow(scratch / "photo.jpg");
  EXPECT_TRUE(store->permanentlyDeleteOffDrivePhoto(utf8Of(scratch / "photo.jpg"), scanned).ok());
  EXPECT_FALSE(fs::exists(scratch / "photo.jpg"));
  // This deletion bypasses the trash, so no entry may appear for it.
  EXPECT_TRUE(store->listTrash().value().empty());

  // The same claim again, now that the file is gone: the error must name the file.
  auto missing = store->permanentlyDeleteOffDrivePhoto(utf8Of(scratch / "photo.jpg"), scanned);
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("photo.jpg"), std::string::npos) << missing.error();

  fs::create_directories(scratch / "album");
  writeBytes(scratch / "album/keep.jpg", "keep");
  // A folder is refused as a whole, and the photo inside it stays.
  EXPECT_FALSE(store->permanentlyDeleteOffDrivePhoto(utf8Of(scratch / "album"), ScannedFile{0, std::nullopt}).ok());
  EXPECT_EQ(readBytes(scratch / "album/keep.jpg"), "keep");
}

TEST_F(TrashStoreTest, PermanentDeleteRefusesAFileThatIsNotTheScannedPhoto) {
  writeBytes(scratch / "photo.jpg", "pixels");
  // As long as "pixels", 6 bytes, so in the "other bytes" case size and time both match and only
  // the hash tells the files apart.
  writeBytes(scratch / "other.jpg", "PIXELS");
  const ScannedFile scanned = scannedNow(scratch / "photo.jpg");
  struct Case {
    const char* name;
    ScannedFile claim;
  };
  // The wrong claims are made from the real one: a size of 7 where the file has 6 bytes, or a time
  // 1'000'000'000 ns, one second, too early. A claim without a hash is refused even when its size
  // and time are right.
  const Case cases[] = {
      {"nothing known", ScannedFile{}},
      {"other size", ScannedFile{*scanned.sizeBytes + 1, scanned.modifiedNs}},
      {"other time", ScannedFile{scanned.sizeBytes, *scanned.modifiedNs - 1'000'000'000}},
      {"other size, time unknown", ScannedFile{*scanned.sizeBytes + 1, std::nullopt}},
      {"bytes never recorded", ScannedFile{scanned.sizeBytes, scanned.modifiedNs, std::nullopt}},
      {"other bytes", ScannedFile{scanned.sizeBytes, scanned.modifiedNs, hashFileContents(scratch / "other.jpg")}},
  };
  for (const Case& c : cases) {
    auto refused = store->permanentlyDeleteOffDrivePhoto(utf8Of(scratch / "photo.jpg"), c.claim);
    EXPECT_FALSE(refused.ok()) << c.name;
    // Each refusal must leave the file untouched, which also lets the next case use it again.
    EXPECT_EQ(readBytes(scratch / "photo.jpg"), "pixels") << c.name;
  }
  // Another file put at the photo's place after the scan.
  writeBytes(scratch / "other.jpg", "not the photo");
  // The rename replaces "photo.jpg", so the path is the scanned one but the file has 13 bytes
  // where the scan recorded 6.
  fs::rename(scratch / "other.jpg", scratch / "photo.jpg");
  EXPECT_FALSE(store->permanentlyDeleteOffDrivePhoto(utf8Of(scratch / "photo.jpg"), scanned).ok());
  EXPECT_EQ(readBytes(scratch / "photo.jpg"), "not the photo");
  // A link is never followed nor removed.
  writeBytes(scratch / "real.jpg", "pixels");
  fs::create_symlink(scratch / "real.jpg", scratch / "link.jpg");
  // The claim is taken from the link's target, so size, time and bytes would all match if the link
  // were followed; being a link has to be reason enough to refuse.
  EXPECT_FALSE(
      store->permanentlyDeleteOffDrivePhoto(utf8Of(scratch / "link.jpg"), scannedNow(scratch / "real.jpg")).ok());
  EXPECT_TRUE(fs::is_symlink(scratch / "link.jpg"));
}

}  // namespace
}  // namespace zandel::engine::trash
