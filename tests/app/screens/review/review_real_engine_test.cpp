// The review against the real engine library on the shared fixture photos:
// what a scan groups is what the review shows, and a mark made in the grid
// is stored by the engine and comes back with the next scan.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

#include "app/app_test_env.h"
#include "app/screens/review/review_fixtures.h"
#include "app/support/photo_fixtures.h"
#include "app/support/real_engine.h"
#include "screens/review/exact_group_view.h"
#include "screens/review/review_grid_view.h"
#include "screens/review/review_screen.h"
#include "support/await.h"

namespace zandel::testing {
namespace {

// Gives each test a temporary folder with the demo photos, one exact copy and one similar variant,
// and an engine to scan it. The tests scan the folder, open a screen on the summary and use the
// screen's widgets. The decision writer is not replaced here, so marks made by clicks go to the
// engine.
class ReviewRealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QDir demo(photoFixture(QStringLiteral("jpeg/kphotoalbum/demo")));
    // The skip comes before the engine is created; TearDown still runs then and resets an empty
    // optional, which does nothing.
    if (!demo.exists()) GTEST_SKIP() << "photo fixtures not found";
    useEnglish();
    engine.emplace();
    for (const QFileInfo& file : demo.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files)) {
      ASSERT_TRUE(QFile::copy(file.absoluteFilePath(), photos.filePath(file.fileName())));
    }
    // One exact copy in a folder of its own.
    ASSERT_TRUE(QDir(photos.path()).mkdir(QStringLiteral("copies")));
    // The copy has the same file name as a photo already in the top folder, and QFile::copy does
    // not overwrite, so it needs a folder of its own.
    ASSERT_TRUE(
        QFile::copy(demo.filePath(QStringLiteral("donna.jpg")), photos.filePath(QStringLiteral("copies/donna.jpg"))));
    // And a smaller, rougher re-encode: a similar photo.
    const QImage pool(demo.filePath(QStringLiteral("pool.jpg")));
    ASSERT_FALSE(pool.isNull());
    ASSERT_TRUE(QDir(photos.path()).mkdir(QStringLiteral("variants")));
    // Fewer pixels and JPEG quality 60 make other bytes of the same picture, so it cannot count as
    // an exact copy. The width is multiplied before it is divided because the arithmetic is in
    // integers: 1000 becomes 700.
    ASSERT_TRUE(pool.scaledToWidth(pool.width() * 7 / 10, Qt::SmoothTransformation)
                    .save(photos.filePath(QStringLiteral("variants/pool_small.jpg")), "JPEG", 60));
  }
  void TearDown() override { engine.reset(); }

  std::unique_ptr<ReviewScreen> open(const ScanSummaryDto& summary) {
    ReviewScreenParts parts;
    // The screen gets default settings and its saves are dropped, so opening it does not depend on
    // stored settings.
    parts.services.loadSettings = []() -> QCoro::Task<AppSettings> { co_return AppSettings{}; };
    parts.services.saveSettings = [](AppSettings) -> QCoro::Task<> { co_return; };
    auto screen = std::make_unique<ReviewScreen>(
        ReviewScreenArgs{{photos.path()}, summary, settings, {}, ScanSource::folders, std::nullopt}, std::move(parts));
    screen->resize(1100, 760);
    screen->show();
    QCoreApplication::processEvents();
    return screen;
  }

  AppTestEnv env;
  // The folder and its copies are deleted with the fixture, after TearDown has closed the engine.
  QTemporaryDir photos;
  AppSettings settings;
  std::optional<RealEngine> engine;
};

// Counts the groups of one kind that have at least two photos, which is the number the tests
// expect as the tab's visible group count.
int groupsOfKind(const ScanSummaryDto& s, const std::string& kind) {
  int n = 0;
  for (const GroupDto& g : *s.groups) n += g.kind == kind && g.photos->size() >= 2 ? 1 : 0;
  return n;
}

TEST_F(ReviewRealEngineTest, ShowsWhatTheEngineGroupedAndItsMarksComeBackAfterARescan) {
  const ScanSummaryDto first = await(scanFolder(photos.path(), settings.toScanOptions()));
  // At least one, not exactly one: the demo photos may form further groups of their own.
  ASSERT_GE(groupsOfKind(first, "exact_duplicate"), 1) << "the copied photo makes an exact group";
  ASSERT_GE(groupsOfKind(first, "similar"), 1) << "the re-encode makes a similar group";
  auto screen = open(first);
  const ReviewTabs& tabs = screen->state().tabs();
  EXPECT_EQ(tabs.visibleGroupCount(SwipeTabKind::exactDuplicates), groupsOfKind(first, "exact_duplicate"));
  EXPECT_EQ(tabs.visibleGroupCount(SwipeTabKind::similar), groupsOfKind(first, "similar"));
  EXPECT_EQ(screen->state().currentTabKind(), SwipeTabKind::exactDuplicates);

  // Delete the second copy in the exact-copy view.
  ReviewGridView* exactGrid = screen->gridFor(SwipeTabKind::exactDuplicates);
  // Binds the grid at once, so that the exact-copy view can be looked up on the next line.
  exactGrid->bindNow();
  auto* view = exactGrid->findChild<ExactGroupView*>(QStringLiteral("review.exactGroup"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isVisible());
  const QList<QWidget*> rows = view->findChildren<QWidget*>(QStringLiteral("review.exactCopyRow"));
  ASSERT_GE(rows.size(), 2);
  // Taken by position: the second photo of the view has to be the one in the second row, whose
  // button is clicked below.
  const PhotoDto copy = view->photos()[1];
  QWidget* deleteButton = rows[1]->findChild<QWidget*>(QStringLiteral("photoCard.delete"));
  QTest::mouseClick(deleteButton, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(screen->state().decisions().decisionOf(copy.id) == PhotoAction::remove, true, 5000);
  // The mark is in the map before its write may have ended, so the end of the write is waited for
  // separately.
  QTRY_COMPARE_WITH_TIMEOUT(screen->state().decisions().busy(), false, 5000);
  screen->state().decisions().flushChanges();
  QCoreApplication::processEvents();
  // The first 18 characters end after the delete count; the freed size that follows depends on the
  // fixture file.
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("review.exactSummary"))->text().left(18),
            QStringLiteral("Keep 0 · Delete 1 "));

  // Keep a photo of a similar group in the grid, when the engine found one.
  std::optional<qint64> kept;
  if (tabs.visibleGroupCount(SwipeTabKind::similar) > 0) {
    screen->findChild<QAbstractButton*>(QStringLiteral("review.tab.similar"))->click();
    QCoreApplication::processEvents();
    ReviewGridView* similar = screen->gridFor(SwipeTabKind::similar);
    similar->bindNow();
    ASSERT_FALSE(similar->boundCards().empty());
    ReviewPhotoCard* card = similar->boundCards().front();
    kept = card->state().photo.id;
    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("photoCard.keep")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(screen->state().decisions().decisionOf(*kept) == PhotoAction::keep, true, 5000);
  }
  // The keep must have reached the engine before the screen goes, or the second scan could not
  // return it.
  QTRY_COMPARE_WITH_TIMEOUT(screen->state().decisions().busy(), false, 5000);
  // With the first screen gone, the marks seen further down can only come from the engine through
  // the new summary.
  screen.reset();

  // Photos marked keep come back only when asked for.
  settings.showPreviouslyKeptPhotos = true;
  const ScanSummaryDto second = await(scanFolder(photos.path(), settings.toScanOptions()));
  auto again = open(second);
  EXPECT_EQ(again->state().decisions().decisionOf(copy.id), PhotoAction::remove);
  if (kept) {
    EXPECT_EQ(again->state().decisions().decisionOf(*kept), PhotoAction::keep);
  }
  // The kept photo came back as well but is no pending delete, so the count is one.
  EXPECT_EQ(again->state().pendingDeleteCount(), 1);
}

// The fault: screenshots were kept out of matching, so a re-saved copy of one
// never joined it; grouped, they must still show in the Screenshots tab.
TEST_F(ReviewRealEngineTest, AScreenshotAndItsReencodeGroupAndBothShowInTheScreenshotsTab) {
  const QString manual = photoFixture(QStringLiteral("png/debian-edu-doc-en/debian-edu-bookworm-manual-images/"));
  const QImage screen(manual + QStringLiteral("05a-Configure_network_manually.png"));
  // Tested by loading the picture, so a missing file and an unreadable one both skip the test.
  if (screen.isNull()) GTEST_SKIP() << "screenshot fixture not found";
  ASSERT_TRUE(QFile::copy(manual + QStringLiteral("05a-Configure_network_manually.png"),
                          photos.filePath(QStringLiteral("network.png"))));
  ASSERT_TRUE(QDir(photos.path()).mkdir(QStringLiteral("shared")));
  // Saving the lossless picture as JPEG changes its bytes, so the two can be grouped only by how
  // they look.
  ASSERT_TRUE(screen.save(photos.filePath(QStringLiteral("shared/network.jpg")), "JPEG", 80));

  const ScanSummaryDto summary = await(scanFolder(photos.path(), settings.toScanOptions()));
  std::optional<GroupDto> both;
  for (const GroupDto& g : *summary.groups) {
    // A set, so the order of the photos in the group does not matter; the comparison below also
    // fails if a demo photo joined the pair.
    std::set<std::string> names;
    for (const PhotoDto& p : *g.photos)
      names.insert(QFileInfo(QString::fromStdString(p.path)).fileName().toStdString());
    if (names.count("network.png") != 0) {
      EXPECT_EQ(names, (std::set<std::string>{"network.jpg", "network.png"}));
      both = g;
    }
  }
  ASSERT_TRUE(both) << "the screenshot and its re-encode share a group";
  EXPECT_EQ(both->kind, "similar");

  auto review = open(summary);
  const ReviewTabs& tabs = review->state().tabs();
  std::set<qint64> shown;
  for (const PhotoDto& p : tabs.flatPhotos(SwipeTabKind::screenshots)) shown.insert(p.id);
  for (const PhotoDto& p : *both->photos) {
    EXPECT_TRUE(p.isScreenshot) << p.path;
    EXPECT_EQ(shown.count(p.id), 1u) << p.path << " shows in the Screenshots tab";
  }
  // The pair belongs to two tabs at once: its photos are listed flat under Screenshots, and the
  // group itself stays under Similar.
  bool inSimilarTab = false;
  for (const VisibleGroup& g : tabs.visibleGroups(SwipeTabKind::similar))
    inSimilarTab = inSimilarTab || g.group.id == both->id;
  EXPECT_TRUE(inSimilarTab);
}

}  // namespace
}  // namespace zandel::testing
