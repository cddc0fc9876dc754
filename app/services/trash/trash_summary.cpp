/*
 * Totals come from one pass that asks the disk for each file's size, so a missing file still
 * raises the count but adds 0 bytes. Recycle Bin entries are skipped.
 */
#include "services/trash/trash_summary.h"

#include <QFileInfo>

#include "services/deletion/committed_delete.h"

namespace zandel {

TrashSummary TrashSummary::from(const std::vector<TrashEntryDto>& entries) {
  TrashSummary summary;
  for (const TrashEntryDto& entry : entries) {
    if (deleteKindFor() != DeleteKind::zandelTrash || entry.systemTrash) continue;
    ++summary.count;
    const QFileInfo file(QString::fromStdString(entry.trashPath));
    summary.bytes += file.isFile() ? file.size() : 0;
  }
  return summary;
}

}  // namespace zandel
