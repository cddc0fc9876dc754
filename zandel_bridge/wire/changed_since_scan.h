// The error text by which the engine refuses to trash or delete a photo that
// is no longer the file the scan saw (another file, or the same one changed,
// at its place). The message names the photo and ends with this text, so the
// application can tell this refusal from other failures.
#pragma once

#include <string_view>

namespace zandel {

inline constexpr std::string_view kChangedSinceScanRefusal = "it changed since it was scanned";

}  // namespace zandel
