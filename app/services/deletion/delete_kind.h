// How a committed photo left its place. The commit screen picks its
// space-freed explanation by the member's position, so the order is fixed.
#pragma once

#include <QString>

namespace zandel {

enum class DeleteKind {
  appleLibrary = 0,    // removed from the Apple photo library
  androidLibrary = 1,  // moved to the Android media store's trash
  zandelTrash = 2,     // moved into the application's own trash
  systemTrash = 3,     // moved to the operating system's trash
  permanent = 4,       // deleted for good
};

// "DeleteKind." followed by the member name.
QString toString(DeleteKind kind);

}  // namespace zandel
