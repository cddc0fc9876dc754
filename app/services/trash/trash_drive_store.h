// The drive records of off-drive trash entries, in `trash_drives.json` of the
// application-support folder.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "services/trash/trash_drive_record.h"
#include "services/trash/trash_drive_records.h"

namespace zandel {

class TrashIndexLock;

class TrashDriveStore {
 public:
  // Reads the file without taking the lock; a concurrent write is seen whole
  // or not at all. A missing or unreadable file gives no records.
  static QCoro::Task<TrashDriveRecords> load();
  // Stores the records under the store's lock; an empty list does nothing.
  // A failure to write is raised.
  static QCoro::Task<> add(QList<TrashDriveRecord> records);
  // Forgets the records of the entry ids under the store's lock; the file is
  // written only when something was removed. A failure to write is raised.
  static QCoro::Task<> remove(QStringList entryIds);

  static QString filePath();

 private:
  static TrashIndexLock& lock();
  // Before a write replaces a damaged file, it is kept aside as ".bad".
  enum class Damaged { ignore, keepAside };
  static QCoro::Task<TrashDriveRecords> read(Damaged damaged);
  static QCoro::Task<> save(TrashDriveRecords records);
};

}  // namespace zandel
