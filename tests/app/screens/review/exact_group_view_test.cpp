/*
 * Builds the exact-copy view over two photos, finds its child widgets by object name and reads
 * back what they show. Marks go through ReviewDecisions into a recording writer; a write is
 * awaited and then handed to the view with refreshDecisions before the labels are read. The view
 * gets its size from heightFor before bind, with the same tab height of 500 in both calls. Two
 * further tests need no widget: the preview size and the capture date text are plain functions of
 * their arguments.
 */
#include "screens/review/exact_group_view.h"

#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "app/screens/review/review_fixtures.h"
#include "screens/review/capture_date_format.h"
#include "support/await.h"
#include "widgets/elided_label.h"

namespace zandel::testing {
namespace {

TEST(ExactGroupViewTest, PreviewFollowsTheTabHeightWithinItsBounds) {
  struct Case {
    double width;
    double tabHeight;
    double side;
  };
  // A tab height of 100 gives the lower bound of 96 at both widths, and 1000 gives the upper
  // bound, which changes at the width of 600: 190 at 600, 210 at 599. The other two lie between
  // the bounds: 136 for a height of 200, 152 for 300.
  for (const Case c : {Case{600, 100, 96}, Case{600, 1000, 190}, Case{600, 200, 136}, Case{599, 100, 96},
                       Case{599, 1000, 210}, Case{599, 300, 152}}) {
    EXPECT_DOUBLE_EQ(ExactGroupView::previewSide(c.width, c.tabHeight), c.side) << c.width << " " << c.tabHeight;
  }
}

TEST(ExactGroupViewTest, SummaryCountsTheMarksAndWarnsWhenEveryCopyGoes) {
  useEnglish();
  RecordingHost host;
  RecordingWriter engine;
  ReviewDecisions decisions(&host);
  decisions.setWriterForTesting(engine.writer());
  // The sizes differ so that the freed amount shows whose bytes were counted: 1024 alone reads 1.0
  // KB, while the keeper's 2048 added to it would read 3.0 KB.
  const std::vector<PhotoDto> photos{photo(1, {.keeper = true, .size = 2048}), photo(2, {.size = 1024})};
  ExactGroupView view;
  view.resize(700, ExactGroupView::heightFor(2, 700, 500));
  view.bind(photos, decisions, 500);
  auto* summary = view.findChild<QLabel*>(QStringLiteral("review.exactSummary"));
  auto* warning = view.findChild<QLabel*>(QStringLiteral("review.exactAllMarked"));
  // The view is not shown in this test, so isVisible would be false for its labels whatever the
  // view decided; isHidden reads the label's own flag.
  EXPECT_TRUE(summary->isHidden()) << "no decision, no summary";
  await(decisions.setDecision(photos[1], PhotoAction::remove));
  view.refreshDecisions(decisions);
  EXPECT_EQ(summary->text(), QStringLiteral("Keep 0 · Delete 1 · Frees 1.0 KB"));
  EXPECT_TRUE(warning->isHidden());
  // The keeper is marked too, so no copy is left and the warning has to appear.
  await(decisions.setDecision(photos[0], PhotoAction::remove));
  view.refreshDecisions(decisions);
  EXPECT_FALSE(warning->isHidden());
  EXPECT_EQ(warning->text(), QStringLiteral("Every copy is marked for deletion."));
}

TEST(ExactGroupViewTest, LongNamesAndFoldersEndInAnEllipsisNeverMidLetter) {
  useEnglish();
  RecordingHost host;
  ReviewDecisions decisions(&host);
  const QString name = QStringLiteral("IMG_20240309_070512_a_very_long_name_from_a_phone_backup_copy_number_two.jpg");
  const QString folder = QStringLiteral("/media/someone/Backups/2024/Phone/Camera/Some long album name/and more");
  std::vector<PhotoDto> photos{photo(1, {.keeper = true}), photo(2)};
  // The first photo alone gets the long path; the second keeps /photos/p2.jpg and serves the check
  // below that a short name is not cut.
  photos[0].path = (folder + u'/' + name).toStdString();
  ExactGroupView view;
  view.resize(700, ExactGroupView::heightFor(2, 700, 500));
  view.show();
  view.bind(photos, decisions, 500);
  auto* row = view.findChildren<QWidget*>(QStringLiteral("review.exactCopyRow")).value(0);
  ASSERT_NE(row, nullptr);
  auto* shownName = row->findChild<ElidedLabel*>(QStringLiteral("review.exactCopyName"));
  auto* shownFolder = row->findChild<ElidedLabel*>(QStringLiteral("review.exactCopyFolder"));
  ASSERT_NE(shownName, nullptr);
  ASSERT_NE(shownFolder, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !shownName->text().isEmpty() && shownFolder->isVisible(); }));
  QCoreApplication::processEvents();

  EXPECT_EQ(shownName->text(), name);
  EXPECT_TRUE(shownName->shownText().endsWith(QStringLiteral("…"))) << shownName->shownText().toStdString();
  // Without its last character, the ellipsis, the shown text must be the unchanged beginning of
  // the name. The width check below then proves that the text with its ellipsis fits the label, so
  // no letter is cut by the edge.
  EXPECT_TRUE(name.startsWith(shownName->shownText().chopped(1)));
  EXPECT_EQ(shownName->toolTip(), name);
  EXPECT_LE(shownName->fontMetrics().horizontalAdvance(shownName->shownText()), shownName->contentsRect().width());
  EXPECT_TRUE(shownFolder->isElided());
  EXPECT_TRUE(shownFolder->shownText().contains(QStringLiteral("…")));
  // The keeper's star stays beside the name, inside the row.
  auto* star = row->findChild<IconView*>();
  ASSERT_NE(star, nullptr);
  EXPECT_TRUE(star->isVisible());
  EXPECT_LE(star->geometry().right(),
            row->findChild<QWidget*>(QStringLiteral("photoCard.keep"))->mapTo(row, QPoint()).x());

  // Given room, the whole name shows.
  auto* shortRow = view.findChildren<QWidget*>(QStringLiteral("review.exactCopyRow")).value(1);
  auto* shortName = shortRow->findChild<ElidedLabel*>(QStringLiteral("review.exactCopyName"));
  ASSERT_TRUE(waitUntil([&] { return !shortName->text().isEmpty(); }));
  EXPECT_EQ(shortName->shownText(), QStringLiteral("p2.jpg"));
}

TEST(CaptureDateFormatTest, SkeletonPatternsOfTheLocale) {
  // Noon leaves almost twelve hours on either side before the calendar day changes, so the day is
  // the 26th in UTC and in nearby zones alike.
  const std::int64_t noonUtc = 1135598400;  // 2005-12-26 12:00 UTC
  EXPECT_EQ(formatCaptureDate(noonUtc, QStringLiteral("en-US"), false), QStringLiteral("Dec 26, 2005"));
  EXPECT_EQ(formatCaptureDate(noonUtc, QStringLiteral("de"), false), QStringLiteral("26. Dez. 2005"));
  const QString withTime = formatCaptureDate(noonUtc, QStringLiteral("en-US"), true);
  // The digits of the time are left open, but the pattern ends after the minutes, so an added AM
  // or PM would fail.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Dec 26, 2005 \\d\\d:\\d\\d$")).match(withTime).hasMatch())
      << withTime.toStdString();
}

}  // namespace
}  // namespace zandel::testing
