// The calling side of the runner's title-bar channel: keeps the native title
// bar dark, light or following the system, as the app's appearance is.
#pragma once

#include <QCoro/QCoroTask>

#include "services/settings/theme_controller.h"

namespace zandel {

inline constexpr char kWindowThemeChannel[] = "zandel/window_theme";

// Sends `setTitleBarDark(true|false)` or `followSystemTitleBar` and waits for
// the answer. An error answer is swallowed (the title bar keeps its look);
// any other failure, such as no handler on the channel, reaches the caller.
QCoro::Task<> syncNativeTitleBar(ThemeMode mode);

}  // namespace zandel
