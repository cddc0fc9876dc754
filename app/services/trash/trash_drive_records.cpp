/*
 * Keeps at most one drive record per entry id in a plain vector, searched from the front, so
 * records stay in the order their ids were first put.
 */
#include "services/trash/trash_drive_records.h"

#include <QSet>

#include <algorithm>

namespace zandel {

void TrashDriveRecords::put(const TrashDriveRecord& record) {
  for (TrashDriveRecord& existing : records_) {
    if (existing.entryId == record.entryId) {
      existing = record;
      return;
    }
  }
  records_.push_back(record);
}

int TrashDriveRecords::remove(const QStringList& entryIds) {
  const QSet<QString> ids(entryIds.cbegin(), entryIds.cend());
  const auto before = records_.size();
  std::erase_if(records_, [&ids](const TrashDriveRecord& record) { return ids.contains(record.entryId); });
  return static_cast<int>(before - records_.size());
}

// The pointer reaches into the vector: a later put or remove may leave it dangling, so copy the
// record before changing the list.
const TrashDriveRecord* TrashDriveRecords::find(const QString& entryId) const {
  const auto it = std::find_if(records_.cbegin(), records_.cend(),
                               [&entryId](const TrashDriveRecord& record) { return record.entryId == entryId; });
  return it == records_.cend() ? nullptr : &*it;
}

}  // namespace zandel
