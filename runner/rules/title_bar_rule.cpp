/*
 * Pure decisions for the title bar: one function turns a call into the new override, the other
 * turns override and system setting into a colour.
 */
#include "rules/title_bar_rule.h"

namespace zandel::runner {

TitleBarCall decideTitleBarCall(std::string_view method, ChannelArgument argument) {
  if (method == "setTitleBarDark") {
    return {true, argument.isBool ? std::optional<bool>(argument.value) : std::nullopt};
  }
  if (method == "followSystemTitleBar") return {true, std::nullopt};
  return {false, std::nullopt};
}

std::optional<bool> titleBarDark(std::optional<bool> override, std::optional<unsigned long> appsUseLightTheme) {
  if (override) return override;
  if (!appsUseLightTheme) return std::nullopt;
  // 0 gives true (dark), any other number false.
  return *appsUseLightTheme == 0;
}

}  // namespace zandel::runner
