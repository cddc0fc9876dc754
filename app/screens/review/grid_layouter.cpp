/*
 * Places rows from sizes alone, with a running y that starts at kPadding and leaves another
 * kPadding under the last row. layoutGroups sends each group that is not exact through packRows
 * and puts the result under the group's header, while layoutFlat splits a photo count into equal
 * cells. Both add rows from top to bottom, the order rowAt needs for its binary search.
 */
#include "screens/review/grid_layouter.h"

#include <algorithm>
#include <cmath>

namespace zandel {

// A y inside a gap gives the row below it, a y past the end the last row, and an empty layout -1.
// A row at 12 with height 48 ends at 60, so y = 60 already belongs to the next row.
int GridLayout::rowAt(double y) const {
  const auto found = std::upper_bound(rows.begin(), rows.end(), y,
                                      [](double value, const GridRow& row) { return value < row.y + row.height; });
  if (found == rows.end()) return rows.empty() ? -1 : static_cast<int>(rows.size()) - 1;
  return static_cast<int>(found - rows.begin());
}

// At maxWidth 700, photos of ratio 1.5 are 315 wide: the second sits at x 323 and fills the row to
// 638, and a third would reach 961, so it starts a new row.
std::vector<std::vector<JustifiedItem>> GridLayouter::packRows(const std::vector<double>& ratios, double maxWidth) {
  std::vector<std::vector<JustifiedItem>> rows;
  std::vector<JustifiedItem> current;
  double used = 0;
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    double ratio = ratios[i];
    // NaN would pass through std::clamp unchanged, so it is replaced first.
    if (!std::isfinite(ratio) || ratio <= 0) ratio = 1.0;
    ratio = std::clamp(ratio, kMinRatio, kMaxRatio);
    const double width = std::min(ratio * kRowHeight, maxWidth);
    // A photo as wide as the grid fails the width test even when alone; the empty check keeps it
    // from pushing an empty row.
    if (!current.empty() && used + width + kGap > maxWidth) {
      rows.push_back(std::move(current));
      current.clear();
      used = 0;
    }
    const double x = current.empty() ? 0 : used + kGap;
    used += width + (current.empty() ? 0 : kGap);
    current.push_back(JustifiedItem{static_cast<int>(i), x, width});
  }
  if (!current.empty()) rows.push_back(std::move(current));
  return rows;
}

double GridLayouter::flatCellHeight(double tabHeight) { return std::clamp(tabHeight - 16, kMinFlatCell, kMaxFlatCell); }

// Rounds up: width 700 gives 700 / 228 = 3.07, so 4 columns, and layoutFlat then makes each cell
// 169 wide.
int GridLayouter::flatColumns(double width) {
  if (width <= 0) return 1;
  return std::max(1, static_cast<int>(std::ceil(width / (kMaxFlatCell + kGap))));
}

GridLayout GridLayouter::layoutGroups(double viewportWidth, const std::vector<GroupSection>& groups,
                                      const GroupMetrics& metrics) {
  GridLayout layout;
  const double width = std::max(1.0, viewportWidth - 2 * kPadding);
  layout.contentWidth = width;
  double y = kPadding;
  // Overwrites the y of 0 that the calls below pass, so a gap must be added to y before the call.
  auto add = [&](GridRow row) {
    row.y = y;
    y += row.height;
    layout.rows.push_back(std::move(row));
  };
  add(GridRow{GridRowKind::listHeader, -1, 0, metrics.listHeaderHeight, {}, 0});
  if (groups.empty()) add(GridRow{GridRowKind::empty, -1, 0, metrics.emptyHeight, {}, 0});
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const int section = static_cast<int>(g);
    if (g > 0) y += kGroupSpacing;
    add(GridRow{GridRowKind::groupHeader, section, 0, metrics.groupHeaderHeight, {}, 0});
    if (groups[g].exact) {
      // Calling an empty std::function would throw, so without a callback the row takes
      // kRowHeight.
      const double h = metrics.exactGroupHeight
                           ? metrics.exactGroupHeight(static_cast<int>(groups[g].ratios.size()), width)
                           : kRowHeight;
      add(GridRow{GridRowKind::exactGroup, section, 0, h, {}, 0});
      continue;
    }
    bool first = true;
    for (auto& items : packRows(groups[g].ratios, width)) {
      if (!first) y += kGap;
      first = false;
      add(GridRow{GridRowKind::packedRow, section, 0, kRowHeight + metrics.cardExtraHeight, std::move(items), 0});
    }
  }
  layout.height = y + kPadding;
  return layout;
}

GridLayout GridLayouter::layoutFlat(double viewportWidth, int photoCount, const FlatMetrics& metrics) {
  GridLayout layout;
  const double width = std::max(1.0, viewportWidth - 2 * kPadding);
  layout.contentWidth = width;
  double y = kPadding;
  if (photoCount == 0) {
    layout.rows.push_back(GridRow{GridRowKind::empty, -1, y, metrics.emptyHeight, {}, 0});
    layout.height = y + metrics.emptyHeight + kPadding;
    return layout;
  }
  if (metrics.headerHeight > 0) {
    layout.rows.push_back(GridRow{GridRowKind::flatHeader, -1, y, metrics.headerHeight, {}, 0});
    y += metrics.headerHeight + kGap;
  }
  const int columns = flatColumns(width);
  const double cell = (width - kGap * (columns - 1)) / columns;
  // Ten photos in 4 columns give 13 / 4 = 3 rows, the last starting at photo 8 with 2 cells.
  const int rowCount = (photoCount + columns - 1) / columns;
  layout.rows.reserve(layout.rows.size() + static_cast<std::size_t>(rowCount));
  for (int r = 0; r < rowCount; ++r) {
    GridRow row{GridRowKind::flatRow, -1, y, metrics.cellHeight, {}, r * columns};
    const int count = std::min(columns, photoCount - r * columns);
    for (int c = 0; c < count; ++c) row.items.push_back(JustifiedItem{r * columns + c, c * (cell + kGap), cell});
    layout.rows.push_back(std::move(row));
    y += metrics.cellHeight + (r + 1 < rowCount ? kGap : 0);
  }
  layout.height = y + kPadding;
  return layout;
}

}  // namespace zandel
