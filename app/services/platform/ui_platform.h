// The platform of the user interface; the scan tips name the platforms they
// apply to.
#pragma once

#include <QString>

namespace zandel {

enum class UiPlatform { android, macos, windows, linux };

// The platform this build shows its interface on.
UiPlatform currentUiPlatform();

// The member name ("windows") and the text form ("UiPlatform.windows").
QString enumName(UiPlatform platform);
QString enumText(UiPlatform platform);

}  // namespace zandel
