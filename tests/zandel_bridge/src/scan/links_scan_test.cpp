// Links in the chosen folders: the scan never follows them out of the folders,
// lists them as skipped, and counts a file reached under several names once,
// so no link is ever suggested as a keeper nor a copy.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>

#include "zandel_bridge/src/scan/scan_test_fixture.h"

namespace zandel::testing {
namespace {

namespace fs = std::filesystem;

// Compares text only and resolves no links, so both paths must be in the same form. The added
// slash keeps "/x/pics2/a.jpg" from counting as inside "/x/pics", and rfind from position 0
// accepts the prefix only at the start.
bool inside(const std::string& path, const fs::path& folder) {
  const std::string prefix = folder.string() + "/";
  return path.rfind(prefix, 0) == 0;
}

TEST_F(ScanTest, LinksToAPhotoOrAFolderOutsideAreListedAsSkippedNotScanned) {
  QTemporaryDir elsewhere;
  const fs::path outside = toPath(elsewhere.path());
  saveImage(syntheticPhoto(1), root() / "a.jpg");
  // A byte-for-byte copy, so following either link would give a.jpg an exact partner and break the
  // check for no groups.
  fs::copy_file(root() / "a.jpg", outside / "x.jpg");
  fs::create_symlink(outside / "x.jpg", root() / "file-link.jpg");
  fs::create_directory_symlink(outside, root() / "folder-link");
  // A link to something that is no photo means nothing to the person.
  fs::create_symlink(outside / "notes.txt", root() / "notes-link.txt");

  const auto report = scanOk(request());
  EXPECT_EQ(report.totalPhotos, 1);
  EXPECT_TRUE(report.grouping.groups.empty()) << "one photo is no exact copy of itself";
  const auto a = find(report, "a.jpg");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->list, "ungrouped");
  // Paths are held against the canonical root, since a temporary folder may itself be reached
  // through a link.
  for (const auto& found : everything(report)) EXPECT_TRUE(inside(found.photo.path, fs::canonical(root())));

  std::set<std::string> skipped;
  for (const auto& problem : report.decodeErrors) {
    skipped.insert(fs::path(problem.path).filename().string());
    EXPECT_NE(problem.message.find("link"), std::string::npos) << problem.message;
  }
  // Comparing the whole set also proves that notes-link.txt is not reported.
  EXPECT_EQ(skipped, (std::set<std::string>{"file-link.jpg", "folder-link"}));
}

TEST_F(ScanTest, AFileWithSeveralNamesIsOnePhotoAndARealCopyStillACopy) {
  saveImage(syntheticPhoto(1), root() / "a.jpg");
  fs::create_directories(root() / "sub");
  // A hard link is a second name for the same file, unlike c.jpg below, which has equal bytes but
  // is a file of its own.
  fs::create_hard_link(root() / "a.jpg", root() / "sub" / "a-again.jpg");
  fs::copy_file(root() / "a.jpg", root() / "c.jpg");

  auto withOverlap = request();
  // "sub" is now reachable both on its own and through root(). Three names and an overlapping root
  // must still come to two photos.
  withOverlap.roots.push_back({root() / "sub", false});
  const auto report = scanOk(withOverlap);
  EXPECT_EQ(report.totalPhotos, 2);
  ASSERT_EQ(report.grouping.groups.size(), 1u);
  std::set<std::string> members;
  for (const auto& photo : report.grouping.groups[0].photos) members.insert(fs::path(photo.path).filename().string());
  // Of the two hard-linked names, a.jpg is the one that has to represent the file.
  EXPECT_EQ(members, (std::set<std::string>{"a.jpg", "c.jpg"}));
  EXPECT_TRUE(report.decodeErrors.empty());
}

TEST_F(ScanTest, ARootChosenThroughALinkIsScannedAtItsRealPlace) {
  QTemporaryDir links;
  const fs::path linked = toPath(links.path()) / "pictures";
  fs::create_directory_symlink(root(), linked);
  saveImage(syntheticPhoto(1), root() / "a.jpg");

  auto throughLink = request();
  throughLink.roots = {{linked, false}};
  const auto report = scanOk(throughLink);
  const auto a = find(report, "a.jpg");
  ASSERT_TRUE(a);
  EXPECT_EQ(fs::path(a->photo.path), fs::canonical(root()) / "a.jpg") << "a path the trash can follow without a link";
}

}  // namespace
}  // namespace zandel::testing
