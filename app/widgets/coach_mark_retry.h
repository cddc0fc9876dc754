// After the tour was reset, asks the coach-mark overlay to look at the anchors
// on screen again. The overlay registers itself when it exists.
#pragma once

#include <functional>

namespace zandel {

void retryPendingCoachMarks();
// Installed by the coach-mark overlay; empty removes it.
void setCoachMarkRetryHandler(std::function<void()> handler);

}  // namespace zandel
