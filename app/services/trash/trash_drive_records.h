// The drive records of the store in memory, in their order.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "services/trash/trash_drive_record.h"

namespace zandel {

// The store's records in their order; a record for an id already present
// replaces the old one in its place.
class TrashDriveRecords {
 public:
  void put(const TrashDriveRecord& record);
  // Removes the records of the ids; gives how many went.
  int remove(const QStringList& entryIds);
  const TrashDriveRecord* find(const QString& entryId) const;
  const std::vector<TrashDriveRecord>& records() const { return records_; }
  int size() const { return static_cast<int>(records_.size()); }
  bool isEmpty() const { return records_.empty(); }

 private:
  std::vector<TrashDriveRecord> records_;
};

}  // namespace zandel
