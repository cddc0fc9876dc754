/*
 * Checks the grid's arithmetic on plain numbers, without widgets: aspect ratios go in, and rows
 * with their widths, heights and offsets come out. The packing tests pin the exact widths at which
 * a row breaks, the last one checks whole layouts and the lookup of a row by its y.
 */
#include "screens/review/grid_layouter.h"

#include <gtest/gtest.h>

namespace zandel::testing {
namespace {

std::vector<int> rowSizes(const std::vector<std::vector<JustifiedItem>>& rows) {
  std::vector<int> sizes;
  for (const auto& row : rows) sizes.push_back(static_cast<int>(row.size()));
  return sizes;
}

TEST(GridLayouterTest, PacksThreeSquaresTwoAndOneAt600AndTogetherAt646) {
  const std::vector<double> squares{1.0, 1.0, 1.0};
  // A square is 210 wide, so three take 630 and the two gaps bring the row to 646; at 645.9 the
  // third square moves to a second row.
  EXPECT_EQ(rowSizes(GridLayouter::packRows(squares, 600)), (std::vector<int>{2, 1}));
  EXPECT_EQ(rowSizes(GridLayouter::packRows(squares, 645.9)), (std::vector<int>{2, 1}));
  EXPECT_EQ(rowSizes(GridLayouter::packRows(squares, 646)), (std::vector<int>{3}));
}

TEST(GridLayouterTest, RatiosAreClampedAndNoPhotoIsWiderThanTheGrid) {
  struct Case {
    double ratio;
    double width;
    double expected;
  };
  // At a row height of 210 the ratio 4.0 is treated as 2.0 (420) and 0.3 as 0.55 (115.5). In a
  // grid 150 wide the square shrinks from 210 to 150.
  for (const Case c : {Case{4.0, 1000, 420}, Case{0.3, 1000, 115.5}, Case{1.0, 1000, 210}, Case{1.0, 150, 150}}) {
    const auto rows = GridLayouter::packRows({c.ratio}, c.width);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0][0].width, c.expected) << "ratio " << c.ratio << " at " << c.width;
  }
  EXPECT_EQ(rowSizes(GridLayouter::packRows({1.0, 1.0}, 150)), (std::vector<int>{1, 1}));
}

TEST(GridLayouterTest, FlatCellsFollowTheTabHeight) {
  EXPECT_DOUBLE_EQ(GridLayouter::flatCellHeight(500), 220);
  // The cell is 0.92 of the tab height, 184 for 200, held between 120 and 220.
  EXPECT_DOUBLE_EQ(GridLayouter::flatCellHeight(100), 120);
  EXPECT_DOUBLE_EQ(GridLayouter::flatCellHeight(200), 184);
}

TEST(GridLayouterTest, RowsHaveIncreasingOffsetsAndAreFoundByY) {
  std::vector<GroupSection> groups(50, GroupSection{{1.0, 1.0, 1.0, 1.0}, false});
  const GridLayout layout = GridLayouter::layoutGroups(1000, groups, {});
  ASSERT_GT(layout.rows.size(), 100u);
  for (std::size_t i = 1; i < layout.rows.size(); ++i) {
    EXPECT_GE(layout.rows[i].y, layout.rows[i - 1].y + layout.rows[i - 1].height);
  }
  const GridRow& middle = layout.rows[60];
  EXPECT_EQ(layout.rowAt(middle.y + 1), 60);
  EXPECT_EQ(layout.rowAt(0), 0);

  const GridLayout flat = GridLayouter::layoutFlat(1000, 500, {.cellHeight = 220});
  const int columns = GridLayouter::flatColumns(1000 - 2 * GridLayouter::kPadding);
  // The division rounds up, so a last row that is not full still counts.
  EXPECT_EQ(static_cast<int>(flat.rows.size()), (500 + columns - 1) / columns);
  EXPECT_LE(flat.rows[0].items[0].width, GridLayouter::kMaxFlatCell);
}

}  // namespace
}  // namespace zandel::testing
