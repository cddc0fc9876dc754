// The Qt side of the runner's window rules: the root view's first size and
// place, its minimum size, and bringing it to the front once shown.
#pragma once

#include <optional>

#include "rules/window_geometry.h"

class QScreen;
class QWidget;

namespace zandel::runner {

// The primary monitor's work area in physical pixels and its DPI.
struct MonitorFacts {
  int workWidth = 0;
  int workHeight = 0;
  unsigned dpi = 96;
};

// Facts of the primary screen as Qt reports them (logical geometry times the
// device pixel ratio); the Windows runner asks the system instead.
std::optional<MonitorFacts> primaryMonitorFacts();

// Sizes and places `window` by the rules (relative to the screen's corner),
// keeps its minimum size, shows it and brings it to the front.
void presentRootWindow(QWidget* window);

}  // namespace zandel::runner
