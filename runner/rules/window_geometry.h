// The window's first size and position and its minimum size, from the work
// area and the DPI of the monitor. Plain rules: the Windows runner and the
// Linux program use them alike, and they are tested on both systems.
#pragma once

#include <optional>

namespace zandel::runner {

struct LogicalRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const LogicalRect&) const = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Logical pixels per physical pixel over 96 DPI; 1.0 for a DPI that reads as 0.
double scaleForDpi(unsigned dpi);

// The first window of the primary monitor whose work area measures
// `workWidth` x `workHeight` physical pixels at `dpi`, in logical pixels: 70 %
// of the work area within 1,024..1,600 x 720..1,000 but never larger than it,
// centred as though the work area began at the screen's corner.
LogicalRect initialWindowGeometry(int workWidth, int workHeight, unsigned dpi);

// A logical length on a monitor of `dpi`, in physical pixels (truncated).
int toPhysical(int logical, unsigned dpi);

// The smallest size the window can be dragged to, in physical pixels:
// 1,024 x 700 logical pixels, lowered to the monitor's work area when that is
// known, so on a small screen the minimum never exceeds it.
PixelSize minimumTrackSize(unsigned dpi, std::optional<PixelSize> workArea);

}  // namespace zandel::runner
