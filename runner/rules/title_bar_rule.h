// The decisions of the `zandel/window_theme` channel, without a window: which
// calls change the override, what they answer, and which colour the title bar
// takes from the override or the system's choice.
#pragma once

#include <optional>
#include <string_view>

namespace zandel::runner {

// The argument of a call as the channel decoded it: a bool, or something else.
struct ChannelArgument {
  bool isBool = false;
  bool value = false;
};

struct TitleBarCall {
  bool implemented = false;      // false: answer "not implemented", change nothing
  std::optional<bool> override;  // the override after the call (when implemented)
};

// Method names are compared exactly. "setTitleBarDark" with anything but a
// bool clears the override, as "followSystemTitleBar" does.
TitleBarCall decideTitleBarCall(std::string_view method, ChannelArgument argument);

// The title bar's colour: the override when set, else dark when the system's
// AppsUseLightTheme is 0; nothing (leave it as it is) when that is unreadable.
std::optional<bool> titleBarDark(std::optional<bool> override, std::optional<unsigned long> appsUseLightTheme);

}  // namespace zandel::runner
