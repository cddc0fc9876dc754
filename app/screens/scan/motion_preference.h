// Whether the person asked the system for less motion. A small stand-in until
// the window's app-wide notifier is available to screens; tests set it.
#pragma once

#include <optional>

namespace zandel {

bool scanReducedMotion();
void setScanReducedMotionForTesting(std::optional<bool> on);

}  // namespace zandel
