// The engine's Windows file operations under Wine: durable copies, refusing
// to replace, the name a restore takes when the old one is occupied, and
// refusing a path with a link on its way.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "trash/file_ops.h"

namespace zandel::engine::trash {
namespace {

namespace fs = std::filesystem;

class WindowsFileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("zandel_win32_" + randomHexId());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(WindowsFileOpsTest, ADurableCopyMatchesAndARenameNeverReplaces) {
  const fs::path original = folder_ / L"caf\u00e9.jpg";
  ASSERT_FALSE(writeNewFileDurably(original, std::string(3 * 1024 * 1024 + 7, 'x')));
  EXPECT_TRUE(isPlainFile(original));
  EXPECT_TRUE(writeNewFileDurably(original, "again")) << "an existing file is never overwritten";

  const fs::path copy = folder_ / "copy.jpg";
  const std::error_code copied = copyFileDurably(original, copy);
  ASSERT_FALSE(copied) << copied.value() << " " << copied.message();
  bool same = false;
  ASSERT_FALSE(compareFiles(original, copy, same));
  EXPECT_TRUE(same);

  const std::error_code refused = renameNoReplace(copy, original);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(isAlreadyExists(refused));
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_EQ(firstFreeName(original).filename().wstring(), L"caf\u00e9 (2).jpg");
}

// A copy is a spare of a file only while that file holds every byte of it: a
// copy cut short (zeros where it was not written yet) is, another file is not.
TEST_F(WindowsFileOpsTest, ACopyCutShortIsToldFromAnotherFile) {
  const std::string photo(3 * 1024 * 1024 + 11, 'p');
  ASSERT_FALSE(writeNewFileDurably(folder_ / "photo.jpg", photo));
  ASSERT_FALSE(writeNewFileDurably(
      folder_ / "cut.part", photo.substr(0, 1024 * 1024 + 5) + std::string(photo.size() - 1024 * 1024 - 5, '\0')));
  std::string other = photo;
  other[2 * 1024 * 1024] = 'q';
  ASSERT_FALSE(writeNewFileDurably(folder_ / "other.jpg", other));
  bool covered = false;
  ASSERT_FALSE(compareCutShortCopy(folder_ / "photo.jpg", folder_ / "cut.part", covered));
  EXPECT_TRUE(covered);
  ASSERT_FALSE(compareCutShortCopy(folder_ / "photo.jpg", folder_ / "photo.jpg", covered));
  EXPECT_TRUE(covered);
  ASSERT_FALSE(compareCutShortCopy(folder_ / "other.jpg", folder_ / "cut.part", covered));
  EXPECT_TRUE(covered) << "the cut comes before the byte that differs";
  ASSERT_FALSE(compareCutShortCopy(folder_ / "cut.part", folder_ / "photo.jpg", covered));
  EXPECT_FALSE(covered);
  ASSERT_FALSE(compareCutShortCopy(folder_ / "photo.jpg", folder_ / "other.jpg", covered));
  EXPECT_FALSE(covered);
  bool same = true;
  ASSERT_FALSE(compareFiles(folder_ / "photo.jpg", folder_ / "cut.part", same));
  EXPECT_FALSE(same);
}

// A folder that became a link (a symbolic link or a junction) leads out of the
// folder it names: every step refuses a path through it. The lane makes the
// link on the host (ZANDEL_LINK_FIXTURE: "album" links to "outside").
TEST_F(WindowsFileOpsTest, AFolderLinkOnTheWayIsRefusedAndARealFolderIsNot) {
  const wchar_t* fixture = ::_wgetenv(L"ZANDEL_LINK_FIXTURE");
  if (!fixture) GTEST_SKIP() << "no link fixture";
  const fs::path links(fixture);
  const fs::path throughLink = links / "album" / "p.jpg";
  EXPECT_EQ(firstLinkIn(throughLink), links / "album");
  EXPECT_FALSE(isPlainFile(throughLink));
  EXPECT_FALSE(stampOf(throughLink));
  EXPECT_TRUE(isLinkRefusal(removeFile(throughLink)));
  EXPECT_TRUE(isLinkRefusal(renameNoReplace(throughLink, folder_ / "moved.jpg")));
  EXPECT_TRUE(isLinkRefusal(copyFileDurably(throughLink, folder_ / "copy.jpg")));
  EXPECT_TRUE(isLinkRefusal(makeFolders(links / "album" / "new")));
  std::string text;
  EXPECT_TRUE(isLinkRefusal(readSmallFile(throughLink, 100, text)));
  EXPECT_TRUE(isLinkRefusal(replaceFile(links / "album" / "x", throughLink)));
  std::vector<FolderItem> items;
  EXPECT_TRUE(isLinkRefusal(listFolder(links / "album", items)));
  ASSERT_FALSE(listFolder(links, items));
  std::map<std::wstring, FolderItem::Kind> kinds;
  for (const FolderItem& item : items) kinds[item.name.wstring()] = item.kind;
  EXPECT_EQ(kinds, (std::map<std::wstring, FolderItem::Kind>{{L"album", FolderItem::Kind::link},
                                                             {L"outside", FolderItem::Kind::folder}}));
  EXPECT_TRUE(isPlainFile(links / "outside" / "p.jpg")) << "the file the link leads to stays";

  EXPECT_FALSE(makeFolders(folder_ / "a" / "b"));
  ASSERT_FALSE(writeNewFileDurably(folder_ / "a" / "b" / "x.jpg", "pixels"));
  EXPECT_FALSE(firstLinkIn(folder_ / "a" / "b" / "x.jpg"));
  EXPECT_TRUE(stampOf(folder_ / "a" / "b" / "x.jpg"));
  ASSERT_FALSE(writeNewFileDurably(folder_ / "a" / "b" / "record.new", "newer"));
  ASSERT_FALSE(replaceFile(folder_ / "a" / "b" / "record.new", folder_ / "a" / "b" / "x.jpg"));
  ASSERT_FALSE(readSmallFile(folder_ / "a" / "b" / "x.jpg", 5, text));
  EXPECT_EQ(text, "newer");
  EXPECT_EQ(readSmallFile(folder_ / "a" / "b" / "x.jpg", 4, text), std::errc::file_too_large);
  ASSERT_FALSE(listFolder(folder_ / "a" / "b", items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "x.jpg");
  EXPECT_EQ(items[0].kind, FolderItem::Kind::file);
  EXPECT_FALSE(removeFile(folder_ / "a" / "b" / "x.jpg"));
  EXPECT_FALSE(removeEmptyFolder(folder_ / "a" / "b"));
  EXPECT_FALSE(fs::exists(folder_ / "a" / "b"));
}

}  // namespace
}  // namespace zandel::engine::trash

#endif
