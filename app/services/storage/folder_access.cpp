/*
 * Offers the folder-access calls as coroutines that finish at once and keep nothing, so callers
 * can simply await them.
 */
#include "services/storage/folder_access.h"

namespace zandel {

FolderAccess& FolderAccess::instance() {
  static FolderAccess access;
  return access;
}

QCoro::Task<> FolderAccess::restoreAll() { co_return; }

QCoro::Task<> FolderAccess::remember(QString) { co_return; }

QCoro::Task<> FolderAccess::remember(QStringList) { co_return; }

}  // namespace zandel
