// A copy in the trash without a row (its index lost) is deleted only as a
// spare: when the photo it was made from is at its place and holds every byte
// the copy holds, read through no link. Anything else at the photo's place
// leaves the copy listed.
#include <gtest/gtest.h>

#include "photo_files.h"
#include "scratch_folder.h"
#include "trash/trash_store.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

// Where the copy without a row lies: in its entry's folder, or as the temporary of a move cut short.
enum class Copy { inEntryFolder, temporary, temporaryCutShort };

// What is at the photo's place when the store opens.
enum class AtThePlace {
  equalBytes,                 // the photo, written again
  unchangedPhoto,             // the photo as it was trashed: bytes, size and time
  sameSizeAndTimeOtherBytes,  // another file that looks like it
  linkToEqualBytes,           // a link to a file that holds the photo's bytes
  folderLinkToEqualBytes,     // its folder is a link to one holding the photo's bytes
};

struct SpareCase {
  const char* name;
  Copy copy;
  AtThePlace place;
  bool spare;
};

void PrintTo(const SpareCase& param, std::ostream* out) { *out << param.name; }

class SpareCopies : public ::testing::TestWithParam<SpareCase> {
 protected:
  fs::path trashFolder() const { return scratch / "data/trash"; }
  fs::path photos() const { return scratch / "photos"; }
  fs::path outside() const { return scratch / "outside"; }

  ScratchFolder scratch;
};

TEST_P(SpareCopies, GoOnlyWhenThePhotoAtItsPlaceHoldsTheirBytes) {
  const SpareCase& param = GetParam();
  std::string bytes(5000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  const fs::path photo = photos() / "p.jpg";
  writeBytes(photo, bytes);
  TrashEntry entry;
  {
    auto store = std::move(TrashStore::open(scratch / "data", nullptr).value());
    ASSERT_TRUE(store->trashPhoto(utf8Of(photo), std::nullopt, false).ok());
    entry = store->listTrash().value().at(0);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(trashFolder() / (std::string("index.sqlite") + suffix));

  fs::path copy = pathFromUtf8(entry.trashPath);
  std::string copyBytes = bytes;
  if (param.copy != Copy::inEntryFolder) {
    // A move to another volume cut short: the copy still in the trash's temporaries, the entry's record written.
    const fs::path temporary = trashFolder() / "tmp" / (entry.entryId + ".part");
    fs::rename(copy, temporary);
    copy = temporary;
    if (param.copy == Copy::temporaryCutShort) {
      // The room was claimed before the copy began: what was not written yet reads as zeros.
      copyBytes = bytes.substr(0, 3000) + std::string(2000, '\0');
      writeBytes(copy, copyBytes);
    }
  }

  const auto setTimeAsTrashed = [&](const fs::path& file) {
    fs::last_write_time(file, fs::file_time_type(std::chrono::nanoseconds(entry.modifiedNs)));
  };
  switch (param.place) {
    case AtThePlace::equalBytes:
      writeBytes(photo, bytes);
      break;
    case AtThePlace::unchangedPhoto:
      writeBytes(photo, bytes);
      setTimeAsTrashed(photo);
      break;
    case AtThePlace::sameSizeAndTimeOtherBytes: {
      std::string other = bytes;
      other[100] = 'Z';
      writeBytes(photo, other);
      setTimeAsTrashed(photo);
      ASSERT_EQ(stampOf(photo), (FileStamp{entry.sizeBytes, entry.modifiedNs}));
      break;
    }
    case AtThePlace::linkToEqualBytes:
      writeBytes(outside() / "p.jpg", bytes);
      setTimeAsTrashed(outside() / "p.jpg");
      fs::create_symlink(outside() / "p.jpg", photo);
      break;
    case AtThePlace::folderLinkToEqualBytes:
      writeBytes(outside() / "p.jpg", bytes);
      setTimeAsTrashed(outside() / "p.jpg");
      fs::remove_all(photos());
      fs::create_directory_symlink(outside(), photos());
      break;
  }

  auto reopened = TrashStore::open(scratch / "data", nullptr);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  const auto listed = reopened.value()->listTrash().value();
  if (param.spare) {
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(fs::exists(copy));
    return;
  }
  ASSERT_EQ(listed.size(), 1u) << "the copy may be the photo's only one: it stays listed";
  EXPECT_EQ(listed[0].entryId, entry.entryId);
  EXPECT_EQ(listed[0].originalPath, utf8Of(photo));
  EXPECT_TRUE(holds(pathFromUtf8(listed[0].trashPath), copyBytes));
  if (fs::exists(outside())) {
    EXPECT_TRUE(holds(outside() / "p.jpg", bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpareCopies,
    ::testing::Values(
        SpareCase{"EqualBytes", Copy::inEntryFolder, AtThePlace::equalBytes, true},
        SpareCase{"SameSizeAndTimeOtherBytes", Copy::inEntryFolder, AtThePlace::sameSizeAndTimeOtherBytes, false},
        SpareCase{"LinkToEqualBytes", Copy::inEntryFolder, AtThePlace::linkToEqualBytes, false},
        SpareCase{"FolderLinkToEqualBytes", Copy::inEntryFolder, AtThePlace::folderLinkToEqualBytes, false},
        SpareCase{"TemporaryEqualBytes", Copy::temporary, AtThePlace::equalBytes, true},
        SpareCase{"TemporarySameSizeAndTimeOtherBytes", Copy::temporary, AtThePlace::sameSizeAndTimeOtherBytes, false},
        SpareCase{"TemporaryLinkToEqualBytes", Copy::temporary, AtThePlace::linkToEqualBytes, false},
        SpareCase{"TemporaryFolderLinkToEqualBytes", Copy::temporary, AtThePlace::folderLinkToEqualBytes, false},
        SpareCase{"TemporaryCutShortOfAnUnchangedPhoto", Copy::temporaryCutShort, AtThePlace::unchangedPhoto, true},
        SpareCase{"TemporaryCutShortOfAnotherFile", Copy::temporaryCutShort, AtThePlace::sameSizeAndTimeOtherBytes,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandel::engine::trash
