// The app-wide update checker: start-up runs its first check; the scan and
// about screens follow it.
#pragma once

#include "zandel_ui_kit/update_checker.h"

namespace zandel {

// Created on first use with the release channel "other"; never disposed.
UpdateChecker& appUpdateChecker();

}  // namespace zandel
