// Turns a tab's content into a flat list of rows with their y offsets: the
// list header, group headers, rows of packed photos, exact-copy groups, rows
// of equal flat cells. It knows sizes only, never widgets, so the grid view
// can find the rows on screen by a binary search and the packing is tested
// on its own.
#pragma once

#include <functional>
#include <vector>

namespace zandel {

struct JustifiedItem {
  int photo = 0;  // index into the group's photos
  double x = 0;
  double width = 0;
};

enum class GridRowKind { listHeader, groupHeader, packedRow, exactGroup, flatHeader, flatRow, empty };

struct GridRow {
  GridRowKind kind = GridRowKind::empty;
  int section = -1;  // the group of a group row
  double y = 0;
  double height = 0;
  std::vector<JustifiedItem> items;  // packed and flat rows
  int firstPhoto = 0;                // flat rows: index of the first cell's photo
};

struct GridLayout {
  std::vector<GridRow> rows;
  double height = 0;
  double contentWidth = 0;
  // The first row whose bottom lies below y.
  int rowAt(double y) const;
};

struct GroupSection {
  std::vector<double> ratios;  // one per photo, 1.0 when not learned yet
  bool exact = false;
};

class GridLayouter {
 public:
  static constexpr double kPadding = 12;
  static constexpr double kGap = 8;
  static constexpr double kRowHeight = 210;
  static constexpr double kMinRatio = 0.55;
  static constexpr double kMaxRatio = 2.0;
  static constexpr double kGroupSpacing = 16;
  static constexpr double kMaxFlatCell = 220;
  static constexpr double kMinFlatCell = 120;

  // Rows of one group's photos at a width: widths from the clamped ratios,
  // never wider than the grid, never stretched to fill a row.
  static std::vector<std::vector<JustifiedItem>> packRows(const std::vector<double>& ratios, double maxWidth);

  // The flat grid's cell height for the height a tab's content has.
  static double flatCellHeight(double tabHeight);
  static int flatColumns(double width);

  struct GroupMetrics {
    double listHeaderHeight = 48;
    double groupHeaderHeight = 40;
    double cardExtraHeight = 44;  // the action buttons under the 210 px image
    double emptyHeight = 240;
    std::function<double(int photoCount, double width)> exactGroupHeight;
  };
  static GridLayout layoutGroups(double viewportWidth, const std::vector<GroupSection>& groups,
                                 const GroupMetrics& metrics);

  struct FlatMetrics {
    double headerHeight = 0;  // 0: no header line
    double cellHeight = kMaxFlatCell;
    double emptyHeight = 240;
  };
  static GridLayout layoutFlat(double viewportWidth, int photoCount, const FlatMetrics& metrics);
};

}  // namespace zandel
