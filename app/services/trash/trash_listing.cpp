/*
 * Sums the file sizes on a worker thread, so that a long list or a slow drive does not hold up the
 * awaiting thread.
 */
#include "services/trash/trash_listing.h"

#include <QFileInfo>

#include "services/core/off_thread.h"

namespace zandel {

QCoro::Task<qint64> trashStoredBytes(std::vector<TrashEntryDto> entries) {
  auto task = onWorkerThread([entries = std::move(entries)] {
    qint64 total = 0;
    for (const TrashEntryDto& entry : entries) {
      const QFileInfo info(QString::fromStdString(entry.trashPath));
      if (info.isFile()) total += info.size();
    }
    return total;
  });
  co_return co_await std::move(task);
}

}  // namespace zandel
