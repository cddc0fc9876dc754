/*
 * Runs whole scans over generated images and checks the resulting lists, groups, keeper
 * suggestions, blur and screenshot verdicts, stored decisions and progress reports. A test writes
 * files under root(), adjusts a request(), scans, and looks photos up by file name, so the names
 * within a test need to be distinct. Scans within one test share the store, which is how a later
 * scan can see the ids and decisions left by an earlier one. Tests that watch progress pass a
 * callback to scan(); returning false from it ends the scan without a report.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <fstream>
#include <set>

#include "zandel_bridge/src/scan/scan_test_fixture.h"

namespace zandel::testing {
namespace {

using engine::ScanProgress;

TEST_F(ScanTest, GroupsExactCopiesAndAResizedCopy) {
  saveImage(syntheticPhoto(1), root() / "a.jpg");
  std::filesystem::create_directories(root() / "copies");
  std::filesystem::copy_file(root() / "a.jpg", root() / "copies" / "a-copy.jpg");
  saveImage(syntheticPhoto(2), root() / "b.jpg");
  saveImage(syntheticPhoto(2).scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            root() / "exports" / "b-small.jpg", 80);
  saveImage(syntheticPhoto(3), root() / "c.jpg");

  const auto report = scanOk(request());
  EXPECT_EQ(report.totalPhotos, 5);
  const auto a = find(report, "a.jpg");
  const auto aCopy = find(report, "a-copy.jpg");
  const auto b = find(report, "b.jpg");
  const auto bSmall = find(report, "b-small.jpg");
  const auto c = find(report, "c.jpg");
  ASSERT_TRUE(a && aCopy && b && bSmall && c);
  EXPECT_EQ(a->list, "exact");
  EXPECT_EQ(a->group, aCopy->group);
  // Both flags are booleans, so being unequal means exactly one of the two is kept, without fixing
  // which.
  EXPECT_NE(a->photo.suggestedKeep, aCopy->photo.suggestedKeep) << "one copy of an exact group is kept";
  EXPECT_EQ(b->list, "similar");
  EXPECT_EQ(b->group, bSmall->group);
  EXPECT_TRUE(b->photo.suggestedKeep) << "the larger photo is the keeper";
  EXPECT_FALSE(bSmall->photo.suggestedKeep);
  EXPECT_EQ(c->list, "ungrouped");
  for (const auto& found : everything(report)) {
    ASSERT_TRUE(found.photo.thumbnailPath.has_value());
    EXPECT_TRUE(std::filesystem::exists(*found.photo.thumbnailPath));
  }
}

TEST_F(ScanTest, BlurredPhotoIsUnusableAtTheDefaultThresholdButNotAtTheLowest) {
  saveImage(blurred(syntheticPhoto(4), 2, 2), root() / "soft.jpg", 95);
  saveImage(syntheticPhoto(5), root() / "sharp.jpg", 95);

  auto atDefault = request();
  // The same files are scanned at two thresholds. The verdict has to follow the threshold of each
  // request, even though the photos were already measured by the first scan.
  atDefault.grouping.blurThreshold = 75;
  const auto strict = scanOk(atDefault);
  const auto soft = find(strict, "soft.jpg");
  ASSERT_TRUE(soft);
  EXPECT_TRUE(soft->photo.unusable) << soft->photo.sharpness;
  EXPECT_EQ(soft->list, "unusable");
  // Guards the second half of the test: a sharpness of 15 or less would leave the scan at the
  // lowest threshold nothing to prove.
  EXPECT_GT(soft->photo.sharpness, 15);
  EXPECT_FALSE(find(strict, "sharp.jpg")->photo.unusable);

  auto atLowest = request();
  atLowest.grouping.blurThreshold = 15;
  const auto lenient = scanOk(atLowest);
  EXPECT_FALSE(find(lenient, "soft.jpg")->photo.unusable);
  EXPECT_EQ(find(lenient, "soft.jpg")->list, "ungrouped");
}

// The fault: one limit for every photo let a blurred copy of a very sharp
// photo pass, while a soft but sharp scene was flagged with its copies.
TEST_F(ScanTest, BlurIsJudgedAgainstWhatThePictureCanShow) {
  const QImage scene = syntheticScreenshot(960, 720);  // hard edges: a very sharp picture
  saveImage(scene, root() / "sharp.jpg", 92);
  // Blurred by a quarter of a percent of its width, as a slightly shaken hand does.
  saveImage(blurred(scene, 2, 3), root() / "copies" / "slightly-blurred.jpg", 92);
  QImage foggy = scene;
  for (int y = 0; y < foggy.height(); ++y) {
    uchar* row = foggy.scanLine(y);
    // Squeezes contrast to about a sixth around a brighter middle: 0 becomes 129, 128 becomes 150
    // and 255 becomes 171. Edges stay where they were, so the picture is faint but not blurred.
    // The loop treats a row as width * 3 bytes, so the scene must have three bytes per pixel.
    for (int x = 0; x < foggy.width() * 3; ++x) row[x] = static_cast<uchar>(150 + (row[x] - 128) / 6);
  }
  saveImage(foggy, root() / "fog" / "foggy.jpg", 92);
  saveImage(foggy, root() / "fog-copies" / "foggy-again.jpg", 80);

  const auto report = scanOk(request());
  const auto sharp = find(report, "sharp.jpg");
  const auto copy = find(report, "slightly-blurred.jpg");
  ASSERT_TRUE(sharp && copy);
  EXPECT_EQ(sharp->group, copy->group);
  EXPECT_FALSE(sharp->photo.unusable) << sharp->photo.sharpness;
  EXPECT_TRUE(copy->photo.unusable) << copy->photo.sharpness;
  for (const char* name : {"foggy.jpg", "foggy-again.jpg"}) {
    // Both foggy files have to pass, so low contrast alone, even after saving a second time, must
    // not count as blur.
    EXPECT_FALSE(find(report, name)->photo.unusable) << name << " " << find(report, name)->photo.sharpness;
  }
}

// The fault: screenshots were kept out of matching, so a re-saved copy of one
// never joined it.
TEST_F(ScanTest, CopiesOfAScreenshotGroupAndStayInTheScreenshots) {
  const QImage screen = syntheticScreenshot(1280, 800);
  saveImage(screen, root() / "screen.png");
  saveImage(screen, root() / "shared" / "screen-copy.jpg", 85);
  // Another screen of the same program: other text, same layout.
  QImage other = screen.copy();
  {
    // The enclosing block destroys the painter, and so finishes the drawing, before the image is
    // saved.
    QPainter painter(&other);
    // Clears x 200 to 1200 and y 60 to 520. The twelve text baselines run from 80 to 476 and so
    // fall within the cleared area, leaving the rest of the screen identical to the original.
    painter.fillRect(200, 60, 1000, 460, QColor(240, 240, 240));
    painter.setPen(QColor(30, 30, 30));
    for (int i = 0; i < 12; ++i)
      painter.drawText(200, 80 + i * 36, QStringLiteral("Another page, line %1 of it").arg(i));
  }
  saveImage(other, root() / "other-screen.png");

  const auto report = scanOk(request());
  const auto original = find(report, "screen.png");
  const auto copy = find(report, "screen-copy.jpg");
  const auto different = find(report, "other-screen.png");
  ASSERT_TRUE(original && copy && different);
  EXPECT_EQ(original->list, "similar");
  EXPECT_EQ(original->group, copy->group);
  EXPECT_NE(different->group, original->group);
  EXPECT_TRUE(original->photo.isScreenshot);
  EXPECT_TRUE(copy->photo.isScreenshot);
  std::set<std::string> listed;
  // Joining a similar group doesn't take a screenshot off this list, so the grouped pair is
  // expected here as well as in its group.
  for (const auto& photo : report.grouping.screenshots) listed.insert(std::filesystem::path(photo.path).filename());
  EXPECT_EQ(listed, (std::set<std::string>{"screen.png", "screen-copy.jpg", "other-screen.png"}));
}

TEST_F(ScanTest, RecognisesAScreenshot) {
  saveImage(syntheticScreenshot(), root() / "ui.png");
  saveImage(syntheticPhoto(6), root() / "photo.png");
  const auto report = scanOk(request());
  // With no copy to group with, a screenshot is found under "screenshots", not under "similar" as
  // in the test above.
  EXPECT_EQ(find(report, "ui.png")->list, "screenshots");
  EXPECT_TRUE(find(report, "ui.png")->photo.isScreenshot);
  EXPECT_FALSE(find(report, "photo.png")->photo.isScreenshot);
}

TEST_F(ScanTest, LeavesOutPreviouslyKeptPhotosAndCountsThem) {
  saveImage(syntheticPhoto(7), root() / "kept.jpg");
  saveImage(syntheticPhoto(8), root() / "other.jpg");
  const auto first = scanOk(request());
  const auto kept = find(first, "kept.jpg");
  ASSERT_TRUE(kept);
  // Only "keep" hides a photo from the next scan; the photo marked "delete" must come back with
  // its decision attached.
  store().setDecision(kept->photo.id, "keep");
  store().setDecision(find(first, "other.jpg")->photo.id, "delete");

  const auto second = scanOk(request());
  EXPECT_EQ(second.previouslyKeptExcluded, 1);
  EXPECT_FALSE(find(second, "kept.jpg"));
  EXPECT_EQ(find(second, "other.jpg")->photo.decision, "delete");

  auto showKept = request();
  showKept.showPreviouslyKeptPhotos = true;
  const auto third = scanOk(showKept);
  EXPECT_EQ(third.previouslyKeptExcluded, 0);
  ASSERT_TRUE(find(third, "kept.jpg"));
  EXPECT_EQ(find(third, "kept.jpg")->photo.decision, "keep");
  // The unchanged id shows that leaving the photo out of the second scan did not discard its
  // stored entry.
  EXPECT_EQ(find(third, "kept.jpg")->photo.id, kept->photo.id);
}

TEST_F(ScanTest, DecisionsAndIdsSurviveAReloadWhileTheFileIsUnchanged) {
  saveImage(syntheticPhoto(9), root() / "photo.jpg");
  const auto first = scanOk(request());
  const std::int64_t id = find(first, "photo.jpg")->photo.id;
  store().setDecision(id, "delete");
  EXPECT_EQ(store().countKept(), 0);
  // Makes the next scan depend on what the store retained across a reopening.
  reopenStore();

  const auto second = scanOk(request());
  EXPECT_EQ(find(second, "photo.jpg")->photo.id, id);
  EXPECT_EQ(find(second, "photo.jpg")->photo.decision, "delete");

  // Another picture under the same name is another photo: new id, no decision,
  // and the old thumbnail is gone.
  const std::string oldThumbnail = *find(second, "photo.jpg")->photo.thumbnailPath;
  saveImage(syntheticPhoto(10, 600, 400), root() / "photo.jpg");
  const auto third = scanOk(request());
  EXPECT_NE(find(third, "photo.jpg")->photo.id, id);
  EXPECT_FALSE(find(third, "photo.jpg")->photo.decision.has_value());
  EXPECT_FALSE(std::filesystem::exists(oldThumbnail));
}

TEST_F(ScanTest, KeptCountAndResetForgetOnlyKeepDecisions) {
  store().setDecision(1, "keep");
  store().setDecision(2, "keep");
  store().setDecision(3, "delete");
  // An empty decision clears the earlier one, so photo 2 no longer counts and only photo 1 is left
  // as kept.
  store().setDecision(2, std::nullopt);
  EXPECT_EQ(store().countKept(), 1);
  store().setDecision(4, "keep");
  // The result is the number of decisions forgotten, here those of photos 1 and 4. The "delete" on
  // photo 3 is not counted.
  EXPECT_EQ(store().resetKept(), 2);
  EXPECT_EQ(store().countKept(), 0);
}

TEST_F(ScanTest, RescanOfUnchangedPhotosDecodesNothing) {
  for (int i = 0; i < 4; ++i) saveImage(syntheticPhoto(20 + i), root() / ("p" + std::to_string(i) + ".jpg"));
  std::filesystem::copy_file(root() / "p0.jpg", root() / "p0-copy.jpg");
  const auto first = scanOk(request());
  // Starts at -1 so that a scan that never reports the analysing phase can't pass for one that
  // reports a total of 0.
  std::int64_t analyseTotal = -1;
  const auto second = scan(request(), [&](const ScanProgress& progress) {
    if (std::string(progress.phase) == "analyzing") analyseTotal = progress.total;
    return true;
  });
  ASSERT_TRUE(second);
  EXPECT_EQ(analyseTotal, 0);
  // Nothing needed analysing, yet the four photos and the copy must all still be in the report.
  EXPECT_EQ(second->totalPhotos, 5);
  EXPECT_EQ(second->grouping.groups.size(), first.grouping.groups.size());
}

// Photos larger than the whole decode budget still decode, one at a time, and
// measure as they do with room to spare.
TEST_F(ScanTest, ADecodeBudgetSmallerThanEveryPhotoStillMeasuresThemAll) {
  for (int i = 0; i < 6; ++i) saveImage(syntheticPhoto(60 + i, 320, 240), root() / ("p" + std::to_string(i) + ".jpg"));
  const auto roomy = scanOk(request());
  reopenStore();
  for (const auto& entry : std::filesystem::directory_iterator(data_.path())) std::filesystem::remove_all(entry);
  auto tight = request();
  // One byte is less than any image needs: 320 x 240 pixels at three bytes each already take
  // 230,400.
  tight.decodeBudgetBytes = 1;
  const auto report = scanOk(tight);
  EXPECT_EQ(report.totalPhotos, 6);
  EXPECT_TRUE(report.decodeErrors.empty());
  for (const auto& found : everything(roomy)) {
    const auto again = find(report, std::filesystem::path(found.photo.path).filename());
    ASSERT_TRUE(again);
    // Compared for equality, with no tolerance: the budget may change when photos are decoded, but
    // not what is measured.
    EXPECT_EQ(again->photo.sharpness, found.photo.sharpness);
  }
}

TEST_F(ScanTest, ReportsThePhasesInOrderWithHonestCounts) {
  for (int i = 0; i < 3; ++i) saveImage(syntheticPhoto(30 + i), root() / ("p" + std::to_string(i) + ".jpg"));
  std::vector<std::string> phases;
  std::int64_t lastAnalysed = 0;
  std::int64_t analyseTotal = 0;
  ASSERT_TRUE(scan(request(), [&](const ScanProgress& progress) {
    // Records a phase only when it differs from the last one, so repeated reports fold together. A
    // return to an earlier phase would add another entry and fail the comparison below.
    if (phases.empty() || phases.back() != progress.phase) phases.push_back(progress.phase);
    if (std::string(progress.phase) == "analyzing") {
      EXPECT_LE(progress.current, progress.total);
      lastAnalysed = progress.current;
      analyseTotal = progress.total;
    }
    return true;
  }));
  EXPECT_EQ(phases, (std::vector<std::string>{"scanning", "analyzing", "grouping"}));
  EXPECT_EQ(analyseTotal, 3);
  // The final analysing report has to reach the total, not stop just short of it.
  EXPECT_EQ(lastAnalysed, 3);
}

// Copies are hashed and then take the measures of one decode: the counts are
// photos, not steps, so five photos never read "... / 8".
TEST_F(ScanTest, AnalysingCountsPhotosNotSteps) {
  // Three pictures plus two copies of p0 make five files with only three distinct contents, so
  // hashing and decoding cover different numbers of photos.
  for (int i = 0; i < 3; ++i) saveImage(syntheticPhoto(35 + i), root() / ("p" + std::to_string(i) + ".jpg"));
  std::filesystem::copy_file(root() / "p0.jpg", root() / "p0-copy.jpg");
  std::filesystem::copy_file(root() / "p0.jpg", root() / "p0-again.jpg");
  std::vector<std::pair<std::int64_t, std::int64_t>> counts;
  ASSERT_TRUE(scan(request(), [&](const ScanProgress& progress) {
    if (std::string(progress.phase) == "analyzing") counts.emplace_back(progress.current, progress.total);
    return true;
  }));
  ASSERT_FALSE(counts.empty());
  std::int64_t previous = 0;
  for (const auto& [current, total] : counts) {
    // The total must be right from the first report on; it may not grow as work is discovered.
    EXPECT_EQ(total, 5);
    // Repeating a count is allowed, going backwards is not.
    EXPECT_GE(current, previous);
    previous = current;
  }
  EXPECT_EQ(counts.back().first, 5);
}

TEST_F(ScanTest, StopsWhenNobodyListensAnyMore) {
  // Many photos, so that plenty of work remains when the first analysing report is refused.
  for (int i = 0; i < 40; ++i) saveImage(syntheticPhoto(40 + i, 320, 240), root() / ("p" + std::to_string(i) + ".jpg"));
  int progressAfterRefusal = 0;
  bool refused = false;
  const auto report = scan(request(), [&](const ScanProgress& progress) {
    // Counted before the flag is set, so the refusing call itself is left out and any later call
    // shows up. The flag and counter are plain variables, so the test relies on callbacks not
    // overlapping.
    if (refused) ++progressAfterRefusal;
    if (std::string(progress.phase) == "analyzing") refused = true;
    return !refused;
  });
  EXPECT_FALSE(report.has_value());
  EXPECT_EQ(progressAfterRefusal, 0);
}

TEST_F(ScanTest, KeepsGroupsWithinOneRootWhenNotComparingAcrossFolders) {
  QTemporaryDir other;
  saveImage(syntheticPhoto(50), root() / "x.jpg");
  std::filesystem::copy_file(root() / "x.jpg", toPath(other.path()) / "x-copy.jpg");
  saveImage(syntheticPhoto(51), root() / "y.jpg");
  saveImage(syntheticPhoto(51).scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            toPath(other.path()) / "y-small.jpg");
  auto apart = request();
  // The second root lies outside root(), and each pair has one file in either place, so without
  // comparing across roots no group can form.
  apart.roots.push_back({toPath(other.path()), false});
  apart.grouping.acrossRoots = false;
  EXPECT_TRUE(scanOk(apart).grouping.groups.empty());

  apart.grouping.acrossRoots = true;
  const auto together = scanOk(apart);
  ASSERT_EQ(together.grouping.groups.size(), 2u);
  // Read by position: the exact pair is expected ahead of the similar one.
  EXPECT_TRUE(together.grouping.groups[0].exact);
  EXPECT_FALSE(together.grouping.groups[1].exact);
}

TEST_F(ScanTest, SuggestsTheCopyOutsideTheLowerPriorityFolder) {
  QTemporaryDir backup;
  saveImage(syntheticPhoto(60), toPath(backup.path()) / "a.jpg");
  std::filesystem::copy_file(toPath(backup.path()) / "a.jpg", root() / "z.jpg");
  auto both = request();
  // The lower-priority folder is listed first, and its file is also first by name and by creation.
  // Only the flag can therefore make z.jpg the keeper.
  both.roots = {{toPath(backup.path()), true}, {root(), false}};
  const auto report = scanOk(both);
  ASSERT_EQ(report.grouping.groups.size(), 1u);
  for (const auto& photo : report.grouping.groups[0].photos) {
    EXPECT_EQ(photo.suggestedKeep, std::filesystem::path(photo.path).filename() == "z.jpg") << photo.path;
  }
}

TEST_F(ScanTest, FiltersByEnabledFileTypesAndSubfolders) {
  saveImage(syntheticPhoto(70), root() / "a.jpg");
  saveImage(syntheticPhoto(71), root() / "b.png");
  saveImage(syntheticPhoto(72), root() / "nested" / "c.jpg");
  auto onlyTop = request();
  onlyTop.includeSubfolders = false;
  // with() hands back the changed selection, which has to be assigned. It rules out b.png, while
  // the subfolder setting rules out nested/c.jpg, leaving a.jpg alone.
  onlyTop.fileTypes = onlyTop.fileTypes.with(FileType::png, false);
  const auto report = scanOk(onlyTop);
  EXPECT_EQ(report.totalPhotos, 1);
  EXPECT_TRUE(find(report, "a.jpg"));
}

}  // namespace
}  // namespace zandel::testing
