// The file steps the trash's own bookkeeping uses (listing its folders,
// reading and replacing its records, telling a spare copy) follow no link and
// never block on a pipe.
#include <map>
#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "photo_files.h"
#include "scratch_folder.h"
#include "trash/file_ops.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

// The tests run the trash's file steps on a small tree: a folder "own" with a plain record and a
// link that leads to "outside", where p.jpg lies. The tree is built anew for each test, so a test
// may add pipes and links or replace files freely. The steps return an error code, so ASSERT_FALSE
// means success, and they hand their result back through the last argument. isLinkRefusal tells a
// refusal because of a link from other errors.
class TrashFileOps : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBytes(scratch / "outside/p.jpg", "outside");
    writeBytes(scratch / "own/record", "mine");
    fs::create_directory_symlink(scratch / "outside", scratch / "own/linked");
  }
  ScratchFolder scratch;
};

TEST_F(TrashFileOps, AFolderIsListedAsItIsAndNeverThroughALink) {
  fs::create_directory(scratch / "own/folder");
  fs::create_symlink(scratch / "outside/p.jpg", scratch / "own/file-link");
  ASSERT_EQ(::mkfifo((scratch / "own/pipe").c_str(), 0600), 0);
  std::vector<FolderItem> items;
  ASSERT_FALSE(listFolder(scratch / "own", items));
  std::map<std::string, FolderItem::Kind> kinds;
  // Keyed by name because a folder's items come in no fixed order. The comparison below then fails
  // on a missing item as well as on an extra one.
  for (const FolderItem& item : items) kinds[item.name.string()] = item.kind;
  EXPECT_EQ(kinds, (std::map<std::string, FolderItem::Kind>{{"record", FolderItem::Kind::file},
                                                            {"folder", FolderItem::Kind::folder},
                                                            {"linked", FolderItem::Kind::link},
                                                            {"file-link", FolderItem::Kind::link},
                                                            {"pipe", FolderItem::Kind::other}}));
  // The vector still holds the five items of the first listing. A refused listing must leave it
  // empty, or a caller would take old items for this folder's.
  EXPECT_TRUE(isLinkRefusal(listFolder(scratch / "own/linked", items)));
  EXPECT_TRUE(items.empty());
}

TEST_F(TrashFileOps, ASmallFileIsReadOnlyWhenItIsOneReachedThroughNoLink) {
  std::string text;
  // The limit is inclusive: "mine" is 4 bytes and passes with 4, but fails with 3.
  ASSERT_FALSE(readSmallFile(scratch / "own/record", 4, text));
  EXPECT_EQ(text, "mine");
  EXPECT_EQ(readSmallFile(scratch / "own/record", 3, text), std::errc::file_too_large);
  // Here the link is a folder in the middle of the path, while record-link below is the last name.
  // Refusing links at the last name alone would miss this one.
  EXPECT_TRUE(isLinkRefusal(readSmallFile(scratch / "own/linked/p.jpg", 100, text)));
  fs::create_symlink(scratch / "outside/p.jpg", scratch / "own/record-link");
  EXPECT_TRUE(isLinkRefusal(readSmallFile(scratch / "own/record-link", 100, text)));
  // A pipe in a record's place answers at once rather than wait for a writer.
  ASSERT_EQ(::mkfifo((scratch / "own/pipe").c_str(), 0600), 0);
  // The call must return an error, and text, which held "mine" after the first read, must be
  // empty.
  EXPECT_TRUE(readSmallFile(scratch / "own/pipe", 100, text));
  EXPECT_TRUE(text.empty());
}

TEST_F(TrashFileOps, AReplaceGoesThroughNoLink) {
  writeBytes(scratch / "own/record.new", "newer");
  ASSERT_FALSE(replaceFile(scratch / "own/record.new", scratch / "own/record"));
  EXPECT_EQ(readBytes(scratch / "own/record"), "newer");
  EXPECT_FALSE(fs::exists(scratch / "own/record.new"));

  writeBytes(scratch / "outside/record.new", "planted");
  // Both names lead through the linked folder. If the link were followed, "planted" would replace
  // the photo outside, so both outside files are read back unchanged.
  EXPECT_TRUE(isLinkRefusal(replaceFile(scratch / "own/linked/record.new", scratch / "own/linked/p.jpg")));
  EXPECT_EQ(readBytes(scratch / "outside/p.jpg"), "outside");
  EXPECT_EQ(readBytes(scratch / "outside/record.new"), "planted");
}

// Over more than one read chunk: a copy cut short holds the beginning of its original and zeros after.
TEST_F(TrashFileOps, ACopyCutShortIsToldFromAnotherFile) {
  const std::string photo = testing::largePhotoBytes();
  ASSERT_GT(photo.size(), std::size_t{1} << 20);
  // That is 1,048,581 bytes, five past 1 MiB, so the cut falls just after a round boundary.
  const std::size_t cut = (std::size_t{1} << 20) + 5;
  writeBytes(scratch / "photo.jpg", photo);
  // Two shapes of an unfinished copy: this one has the full length with zeros after the cut, the
  // next simply ends there.
  writeBytes(scratch / "cut.part", photo.substr(0, cut) + std::string(photo.size() - cut, '\0'));
  writeBytes(scratch / "short.part", photo.substr(0, cut));
  std::string other = photo;
  other[cut + 100] ^= 0x55;
  writeBytes(scratch / "other.jpg", other);
  fs::create_symlink(scratch / "photo.jpg", scratch / "photo-link.jpg");

  // Folds error and answer into one value: nullopt means the comparison failed, which a plain
  // false would hide.
  const auto covered = [](const fs::path& original, const fs::path& copy) {
    bool result = false;
    const std::error_code error = compareCutShortCopy(original, copy, result);
    return error ? std::optional<bool>() : std::optional<bool>(result);
  };
  EXPECT_EQ(covered(scratch / "photo.jpg", scratch / "photo.jpg"), true);
  EXPECT_EQ(covered(scratch / "photo.jpg", scratch / "cut.part"), true);
  EXPECT_EQ(covered(scratch / "photo.jpg", scratch / "short.part"), true);
  EXPECT_EQ(covered(scratch / "other.jpg", scratch / "cut.part"), true) << "the cut comes before the byte that differs";
  EXPECT_EQ(covered(scratch / "photo.jpg", scratch / "other.jpg"), false);
  // The order of the arguments matters: with the unfinished copy as the original, the whole photo
  // holds more than it and is not covered.
  EXPECT_EQ(covered(scratch / "cut.part", scratch / "photo.jpg"), false);
  EXPECT_EQ(covered(scratch / "short.part", scratch / "photo.jpg"), false);
  EXPECT_EQ(covered(scratch / "photo-link.jpg", scratch / "photo.jpg"), std::nullopt) << "never read through a link";
  // Starts as true so that the call itself has to write false. The sizes are equal, so the bytes
  // must decide.
  bool same = true;
  ASSERT_FALSE(compareFiles(scratch / "photo.jpg", scratch / "cut.part", same));
  EXPECT_FALSE(same);
}

}  // namespace
}  // namespace zandel::engine::trash
