/*
 * Names are written out one by one. The switch has no default, so a value outside the enum, such
 * as 7 from a cast, reaches the last return.
 */
#include "services/deletion/delete_kind.h"

namespace zandel {

QString toString(DeleteKind kind) {
  switch (kind) {
    case DeleteKind::appleLibrary:
      return QStringLiteral("DeleteKind.appleLibrary");
    case DeleteKind::androidLibrary:
      return QStringLiteral("DeleteKind.androidLibrary");
    case DeleteKind::zandelTrash:
      return QStringLiteral("DeleteKind.zandelTrash");
    case DeleteKind::systemTrash:
      return QStringLiteral("DeleteKind.systemTrash");
    case DeleteKind::permanent:
      return QStringLiteral("DeleteKind.permanent");
  }
  return QStringLiteral("DeleteKind.unknown");
}

}  // namespace zandel
