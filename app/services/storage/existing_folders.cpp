/*
 * Filters a list of paths down to existing directories on a worker thread, because such checks can
 * block on slow drives.
 */
#include "services/storage/existing_folders.h"

#include <QFileInfo>

#include "services/core/off_thread.h"

namespace zandel {

QCoro::Task<QStringList> existingFolders(QStringList paths) {
  auto task = onWorkerThread([paths = std::move(paths)] {
    QStringList existing;
    for (const QString& path : paths) {
      // QFileInfo follows symbolic links, so a link to a folder counts as a folder.
      if (!path.isEmpty() && QFileInfo(path).isDir()) existing << path;
    }
    return existing;
  });
  co_return co_await std::move(task);
}

}  // namespace zandel
