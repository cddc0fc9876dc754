/*
 * Works out window sizes from a work area and DPI with plain arithmetic. The first geometry is
 * computed in logical pixels, the minimum size in physical ones, and both go through scaleForDpi.
 */
#include "rules/window_geometry.h"

#include <algorithm>

namespace zandel::runner {
namespace {

constexpr int kMinWidth = 1024;
constexpr int kMaxWidth = 1600;
constexpr int kMinHeight = 720;
constexpr int kMaxHeight = 1000;
constexpr int kMinTrackWidth = 1024;
constexpr int kMinTrackHeight = 700;

int centred(int room, int length) {
  const int offset = (room - length) / 2;
  return offset < 1 ? 0 : offset;
}

}  // namespace

double scaleForDpi(unsigned dpi) { return dpi == 0 ? 1.0 : static_cast<double>(dpi) / 96.0; }

LogicalRect initialWindowGeometry(int workWidth, int workHeight, unsigned dpi) {
  const double scale = scaleForDpi(dpi);
  const int w = static_cast<int>(workWidth / scale);
  const int h = static_cast<int>(workHeight / scale);
  // The work area is applied after the clamp, whose lower bounds can exceed it. With 1280 x 680 at
  // 96 DPI, 70 % is 896 x 476, the clamp gives 1024 x 720 and the height drops to 680, placed at
  // (128, 0).
  const int width = std::min(std::clamp(static_cast<int>(w * 0.7), kMinWidth, kMaxWidth), w);
  const int height = std::min(std::clamp(static_cast<int>(h * 0.7), kMinHeight, kMaxHeight), h);
  return {centred(w, width), centred(h, height), width, height};
}

int toPhysical(int logical, unsigned dpi) { return static_cast<int>(logical * scaleForDpi(dpi)); }

PixelSize minimumTrackSize(unsigned dpi, std::optional<PixelSize> workArea) {
  PixelSize size{toPhysical(kMinTrackWidth, dpi), toPhysical(kMinTrackHeight, dpi)};
  if (workArea) {
    size.width = std::min(size.width, workArea->width);
    size.height = std::min(size.height, workArea->height);
  }
  return size;
}

}  // namespace zandel::runner
