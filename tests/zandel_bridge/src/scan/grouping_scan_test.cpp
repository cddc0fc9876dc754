/*
 * Generates JPEGs with chosen capture times, camera names and pixel shifts, scans them, and checks
 * which photos end up together and whether a group is flagged exact or burst. Pictures come from
 * frame(), so equal seeds give overlapping views of one scene and different seeds give unrelated
 * photos. groupsOf() reduces a report to sorted sets of file names with flags, which lets two
 * reports be compared whatever order their groups and photos come in. The later tests use this to
 * compare a scan with a second one that includes a backup, and with a regrouping of photos already
 * in the store.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <map>
#include <set>

#include "zandel_bridge/src/scan/scan_test_fixture.h"

namespace zandel::testing {
namespace {

namespace fs = std::filesystem;

// A frame of a wider scene, the camera `step` frames along.
QImage frame(int seed, int step) {
  // Each seed's 720 x 540 scene is made once and reused by later calls. Callers get a cropped
  // copy, so drawing on a frame can't alter the cached scene.
  static std::map<int, QImage> scenes;
  auto& scene = scenes[seed];
  if (scene.isNull()) scene = syntheticPhoto(seed, 720, 540);
  // Each step moves the window 4 pixels right and 2 down: step 0 starts at (10, 10), step 3 at
  // (22, 16). Up to step 17 the window stays inside the scene (78 + 640 = 718 of 720); beyond
  // that, QImage::copy pads with blank pixels.
  return scene.copy(10 + 4 * step, 10 + 2 * step, 640, 480);
}

// Groups as sets of file names, with their flags.
struct Seen {
  std::set<std::string> names;
  bool exact = false;
  bool burst = false;
  // Orders by names alone while equality also checks the flags, so sorting gives a fixed order
  // only when no two groups of a report have the same names.
  bool operator<(const Seen& other) const { return names < other.names; }
  bool operator==(const Seen& other) const {
    return names == other.names && exact == other.exact && burst == other.burst;
  }
};

std::vector<Seen> groupsOf(const engine::GroupingReport& report) {
  std::vector<Seen> groups;
  for (const auto& group : report.groups) {
    Seen seen{{}, group.exact, group.burst};
    // Folders are dropped, so a photo and its same-named backup copy collapse into one entry. The
    // backup test depends on this to find its groups unchanged.
    for (const auto& photo : group.photos) seen.names.insert(fs::path(photo.path).filename().string());
    groups.push_back(std::move(seen));
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

TEST_F(ScanTest, BurstsAreDifferentExposuresNeverEditsOfOne) {
  const std::string at = "2024:05:01 10:00:00";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool burst;
  };
  const std::vector<Case> cases = {
      {"edits of one exposure",
       [&](const fs::path& folder) {
         const QImage original = frame(1, 0);
         saveJpegWithCapture(original, folder / "original.jpg", at);
         saveJpegWithCapture(original.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                             folder / "resized.jpg", at);
         // Trims 19 pixels left and right and 14 at top and bottom of the 640 x 480 frame, leaving
         // 602 x 452.
         saveJpegWithCapture(original.copy(19, 14, 602, 452), folder / "cropped.jpg", at);
         saveJpegWithCapture(original, folder / "reencoded.jpg", at, {}, "Testcam", 55);
       },
       false},
      {"four frames a second apart, the camera moving",
       [&](const fs::path& folder) {
         for (int i = 0; i < 4; ++i) {
           saveJpegWithCapture(frame(2, i), folder / ("frame" + std::to_string(i) + ".jpg"),
                               "2024:05:01 10:00:0" + std::to_string(i));
         }
       },
       true},
      {"one second, different sub-seconds",
       [&](const fs::path& folder) {
         for (int i = 0; i < 3; ++i) {
           // The sub-seconds become "10", "40" and "70"; the capture second is the same for all
           // three, so only they tell the exposures apart.
           saveJpegWithCapture(frame(3, i), folder / ("frame" + std::to_string(i) + ".jpg"), at,
                               std::to_string(10 + 30 * i));
         }
       },
       true},
      {"frames a second apart from two cameras",
       [&](const fs::path& folder) {
         // Times and camera movement would suit a burst; the differing camera name alone must rule
         // it out, while the photos still form one group.
         saveJpegWithCapture(frame(4, 0), folder / "mine.jpg", "2024:05:01 10:00:00", {}, "Testcam");
         saveJpegWithCapture(frame(4, 1), folder / "theirs.jpg", "2024:05:01 10:00:01", {}, "Othercam");
       },
       false},
  };
  for (const auto& c : cases) {
    const fs::path folder = root() / c.name;
    c.make(folder);
    auto only = request();
    // Replaces the default roots, because the folders of earlier cases are still under root() and
    // would add their own groups.
    only.roots = {{folder, false}};
    const auto report = scanOk(only);
    ASSERT_EQ(report.grouping.groups.size(), 1u) << c.name;
    const auto& group = report.grouping.groups[0];
    // Equal counts mean that no photo of the case was left outside the single group.
    EXPECT_EQ(static_cast<std::int64_t>(group.photos.size()), report.totalPhotos) << c.name;
    EXPECT_FALSE(group.exact) << c.name;
    EXPECT_EQ(group.burst, c.burst) << c.name;
  }
}

TEST_F(ScanTest, ABackupCopyKeepsTheLibrarysSimilarGroupsAndBursts) {
  const fs::path library = root() / "library";
  for (int i = 0; i < 4; ++i) {
    saveJpegWithCapture(frame(10, i), library / "burst" / ("frame" + std::to_string(i) + ".jpg"),
                        "2024:06:01 09:00:0" + std::to_string(i));
  }
  const QImage original = frame(11, 0);
  saveJpegWithCapture(original, library / "trip" / "original.jpg", "2024:06:02 12:00:00");
  saveJpegWithCapture(original.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                      library / "exports" / "small.jpg", "2024:06:02 12:00:00");
  saveJpegWithCapture(frame(12, 0), library / "trip" / "alone.jpg", "2024:06:03 12:00:00");
  auto alone = request();
  alone.roots = {{library, false}};
  const auto before = groupsOf(scanOk(alone).grouping);
  // The burst and the original with its small export; alone.jpg has no partner yet.
  ASSERT_EQ(before.size(), 2u);

  const fs::path backup = root() / "backup";
  fs::copy(library, backup, fs::copy_options::recursive);
  auto both = request();
  both.roots = {{library, false}, {backup, true}};
  const auto report = scanOk(both);
  const auto after = groupsOf(report.grouping);
  // The same groups, each now holding the backup's copies too; the lone photo
  // and its copy stay an exact group.
  ASSERT_EQ(after.size(), 3u);
  for (const auto& group : before) {
    // The match includes the flags: gaining identical backup files must neither turn a similar
    // group exact nor cost the burst its flag.
    EXPECT_NE(std::find(after.begin(), after.end(), group), after.end())
        << "group of " << *group.names.begin() << " (names repeat: library and backup)";
  }
  const auto exact = std::find_if(after.begin(), after.end(), [](const Seen& g) { return g.exact; });
  ASSERT_NE(exact, after.end());
  EXPECT_EQ(exact->names, (std::set<std::string>{"alone.jpg"}));
  // No two copies of one content are kept, and the kept copy is the library's.
  for (const auto& group : report.grouping.groups) {
    std::set<std::string> kept;
    for (const auto& photo : group.photos) {
      if (!photo.suggestedKeep) continue;
      // insert() reports false for a name already kept, which here means both the library file and
      // its backup copy were suggested.
      EXPECT_TRUE(kept.insert(fs::path(photo.path).filename().string()).second) << photo.path;
      EXPECT_EQ(photo.path.find(backup.string()), std::string::npos) << photo.path;
    }
  }
}

TEST_F(ScanTest, RegroupingStoredPhotosGivesTheScansGroups) {
  const QImage original = frame(20, 0);
  saveJpegWithCapture(original, root() / "a" / "original.jpg", "2024:07:01 08:00:00");
  // copy_file creates no parent folders, so "b" has to exist first.
  fs::create_directories(root() / "b");
  fs::copy_file(root() / "a" / "original.jpg", root() / "b" / "copy.jpg");
  saveJpegWithCapture(original.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                      root() / "b" / "resized.jpg", "2024:07:01 08:00:00");
  saveImage(frame(21, 0), root() / "c" / "one.jpg");
  fs::copy_file(root() / "c" / "one.jpg", root() / "c" / "two.jpg");
  for (int i = 0; i < 3; ++i) {
    saveJpegWithCapture(frame(22, i), root() / "d" / ("f" + std::to_string(i) + ".jpg"),
                        "2024:07:02 08:00:0" + std::to_string(i));
  }
  const auto report = scanOk(request());
  std::vector<std::int64_t> ids;
  for (const auto& found : everything(report)) ids.push_back(found.photo.id);
  const auto again = engine::regroupStoredPhotos(ids, {{root(), false}}, request().grouping, store());
  EXPECT_EQ(groupsOf(again), groupsOf(report.grouping));
  // Expected are the original with its copy and resized version, the pair in "c", and the three
  // frames in "d".
  ASSERT_EQ(again.groups.size(), 3u);
  std::map<std::int64_t, bool> keptByScan;
  for (const auto& group : report.grouping.groups) {
    for (const auto& photo : group.photos) keptByScan[photo.id] = photo.suggestedKeep;
  }
  for (const auto& group : again.groups) {
    // operator[] adds a missing id as false, so a photo the scan had not grouped counts as not
    // kept.
    for (const auto& photo : group.photos) EXPECT_EQ(photo.suggestedKeep, keptByScan[photo.id]) << photo.path;
  }
}

}  // namespace
}  // namespace zandel::testing
