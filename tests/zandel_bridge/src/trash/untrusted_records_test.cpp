// What an entry's record or an older index says is read, never obeyed blindly:
// a record of a system-trash photo that names files outside the system trash,
// or a photo's place that climbs out of its folder or is no place at all,
// moves, deletes and creates nothing outside the trash.
#include <gtest/gtest.h>

#include "photo_files.h"
#include "scratch_folder.h"
#include "scratch_trash.h"
#include "trash/entry_record.h"
#include "trash/file_ops.h"
#include "trash/trash_index.h"
#include "trash/trash_store.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

const std::string kId = "0123456789abcdef0123456789abcdef";

// Where the untrusted words come from: a record beside an entry whose index
// is lost, or a row an older version listed from such a record.
enum class Source { record, olderRow };

class UntrustedWords : public ::testing::Test {
 protected:
  fs::path trashFolder() const { return scratch / "data/trash"; }
  fs::path homeTrash() const { return scratchDataHome(scratch) / "Trash"; }

  void loseTheIndex() const {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(trashFolder() / (std::string("index.sqlite") + suffix));
  }

  // Lays `entry` down as `source` says, with a new trash opened over it.
  std::unique_ptr<TrashStore> openWith(TrashEntry entry, Source source) {
    entry.entryId = kId;
    fs::create_directories(trashFolder() / "files" / kId);
    writeBytes(trashFolder() / "files" / kId / kEntryRecordName, encodeEntryRecord(entry));
    if (source == Source::olderRow) {
      auto index = TrashIndex::open(trashFolder() / "index.sqlite");
      EXPECT_TRUE(index.ok()) << index.error();
      EXPECT_TRUE(index.value().index->add(entry).ok());
    }
    auto opened = openScratchTrash(scratch);
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  ScratchFolder scratch;
};

struct OutsideCase {
  const char* name;
  Source source;
  bool stampKnown;   // the record gives the file's real size and time, not "unknown"
  bool trashShaped;  // the files lie in a folder laid out like a trash, but not the system trash
};

void PrintTo(const OutsideCase& param, std::ostream* out) { *out << param.name; }

class RecordNamingFilesOutsideTheSystemTrash : public UntrustedWords,
                                               public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(RecordNamingFilesOutsideTheSystemTrash, MovesAndDeletesNothing) {
  const OutsideCase& param = GetParam();
  const fs::path folder = param.trashShaped ? scratch / "elsewhere/Trash" : scratch / "elsewhere";
  const fs::path photo = param.trashShaped ? folder / "files/victim.jpg" : folder / "victim.jpg";
  const fs::path notes = param.trashShaped ? folder / "info/victim.jpg.trashinfo" : folder / "notes.txt";
  writeBytes(photo, "a photo outside the trash");
  writeBytes(notes, "someone's notes");
  TrashEntry entry;
  entry.originalPath = utf8Of(scratch / "photos/victim.jpg");
  entry.trashedAt = nowSeconds();
  entry.systemTrash = true;
  entry.trashPath = utf8Of(photo);
  entry.infoPath = utf8Of(notes);
  if (param.stampKnown) {
    entry.sizeBytes = stampOf(photo)->sizeBytes;
    entry.modifiedNs = stampOf(photo)->modifiedNs;
  }

  auto store = openWith(entry, param.source);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->listTrash().value().empty()) << "no photo of the system trash is listed";
  auto restored = store->restoreFromTrash(kId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::gone);

  EXPECT_TRUE(holds(photo, "a photo outside the trash"));
  EXPECT_TRUE(holds(notes, "someone's notes"));
  EXPECT_FALSE(fs::exists(scratch / "photos"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordNamingFilesOutsideTheSystemTrash,
                         ::testing::Values(OutsideCase{"UnknownSize", Source::record, false, false},
                                           OutsideCase{"TheFilesOwnSizeAndTime", Source::record, true, false},
                                           OutsideCase{"AFolderShapedLikeATrash", Source::record, true, true},
                                           OutsideCase{"RowOfAnOlderVersionUnknownSize", Source::olderRow, false,
                                                       false},
                                           OutsideCase{"RowOfAnOlderVersion", Source::olderRow, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The system trash's own files, named wrongly: a record of another item, or no size to tell the photo by.
TEST_F(UntrustedWords, ASystemTrashFileIsTakenOnlyWithItsOwnRecordAndSize) {
  writeBytes(homeTrash() / "files/other.jpg", "the person's trashed photo");
  writeBytes(homeTrash() / "info/other.jpg.trashinfo", "[Trash Info]\nPath=/home/other.jpg\n");
  writeBytes(homeTrash() / "info/notes.trashinfo", "[Trash Info]\nPath=/home/notes\n");
  const FileStamp stamp = *stampOf(homeTrash() / "files/other.jpg");
  struct Case {
    const char* name;
    std::string info;
    std::int64_t size;
  };
  for (const Case& c : {Case{"another item's record", "info/notes.trashinfo", stamp.sizeBytes},
                        Case{"an unknown size", "info/other.jpg.trashinfo", -1}}) {
    SCOPED_TRACE(c.name);
    loseTheIndex();
    TrashEntry entry;
    entry.originalPath = utf8Of(scratch / "photos/other.jpg");
    entry.trashedAt = nowSeconds();
    entry.systemTrash = true;
    entry.trashPath = utf8Of(homeTrash() / "files/other.jpg");
    entry.infoPath = utf8Of(homeTrash() / c.info);
    entry.sizeBytes = c.size;
    entry.modifiedNs = stamp.modifiedNs;
    auto store = openWith(entry, Source::record);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->listTrash().value().empty());
    EXPECT_EQ(store->restoreFromTrash(kId).value().outcome, RestoreOutcome::gone);
    EXPECT_TRUE(holds(homeTrash() / "files/other.jpg", "the person's trashed photo"));
    EXPECT_TRUE(fs::exists(homeTrash() / "info/notes.trashinfo"));
    EXPECT_TRUE(fs::exists(homeTrash() / "info/other.jpg.trashinfo"));
  }
}

struct PlaceCase {
  const char* name;
  Source source;
  bool systemTrash;
  const char* original;  // below the scratch folder when it begins with "/"
};

void PrintTo(const PlaceCase& param, std::ostream* out) { *out << param.name; }

class RecordWithAPlaceThatLeadsElsewhere : public UntrustedWords, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(RecordWithAPlaceThatLeadsElsewhere, StaysListedUnderItsNameAndGoesOnlyIntoAChosenFolder) {
  const PlaceCase& param = GetParam();
  TrashEntry entry;
  const std::string original = param.original;
  entry.originalPath = original.front() == '/' ? utf8Of(scratch.path()) + original : original;
  entry.trashedAt = nowSeconds();
  entry.systemTrash = param.systemTrash;
  fs::path copy = trashFolder() / "files" / kId / "p.jpg";
  if (param.systemTrash) {
    // A photo the system trash really holds, with its own record there.
    copy = homeTrash() / "files/p.jpg";
    writeBytes(homeTrash() / "info/p.jpg.trashinfo", "[Trash Info]\nPath=/photos/p.jpg\n");
    entry.infoPath = utf8Of(homeTrash() / "info/p.jpg.trashinfo");
  }
  writeBytes(copy, "the photo");
  entry.trashPath = utf8Of(copy);
  entry.sizeBytes = stampOf(copy)->sizeBytes;
  entry.modifiedNs = stampOf(copy)->modifiedNs;

  auto store = openWith(entry, param.source);
  ASSERT_TRUE(store);
  const auto listed = store->listTrash().value();
  ASSERT_EQ(listed.size(), 1u) << "the photo stays listed";
  EXPECT_EQ(listed[0].originalPath, "p.jpg") << "under its name: the application offers a folder";
  auto restored = store->restoreFromTrash(kId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::driveNotConnected);

  EXPECT_TRUE(holds(copy, "the photo"));
  EXPECT_FALSE(fs::exists(scratch / "outside")) << "no folder is made on a record's word";
  EXPECT_FALSE(fs::exists(scratch / "photos"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "photos"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordWithAPlaceThatLeadsElsewhere,
    ::testing::Values(PlaceCase{"Climbing", Source::record, false, "/photos/../outside/made/p.jpg"},
                      PlaceCase{"Relative", Source::record, false, "photos/p.jpg"},
                      PlaceCase{"ClimbingInTheSystemTrash", Source::record, true, "/photos/../outside/p.jpg"},
                      PlaceCase{"RelativeInTheSystemTrash", Source::record, true, "photos/p.jpg"},
                      PlaceCase{"ClimbingRowOfAnOlderVersion", Source::olderRow, false, "/photos/../outside/p.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandel::engine::trash
