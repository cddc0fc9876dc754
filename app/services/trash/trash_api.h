// The application's one door to the engine's trash: list, purge, restore and
// restore into a folder, each under the app-wide trash index lock, keeping
// the drive records in step (a record is forgotten as soon as its entry
// leaves the trash).
//
// Stateless. Operations called from inside an action of the trash index lock
// pass that action's hold along and run at once.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

#include "services/storage/drive_check.h"
#include "services/trash/trash_index_lock.h"
#include "wire/trash_entry_dto.h"

namespace zandel {

struct RestoreDriveCheck {
  DriveCheck check = DriveCheck::ok;
  QString drive;  // the shown name of the recorded drive; "" without a record

  friend bool operator==(const RestoreDriveCheck&, const RestoreDriveCheck&) = default;
};

class TrashApi {
 public:
  using Hold = TrashIndexLock::Hold;

  virtual ~TrashApi() = default;

  // The engine's trash entries, in its order.
  virtual QCoro::Task<std::vector<TrashEntryDto>> list(Hold held = {}) const;
  // Purges the entries (stored copies in the application's trash; Recycle
  // Bin items only leave the list), then forgets their drive records.
  virtual QCoro::Task<> remove(QStringList entryIds, Hold held = {}) const;
  // Puts the entry back in its place. Raises TrashDriveNotConnected (the
  // drive record stays) or TrashEntryGone (the record is forgotten).
  virtual QCoro::Task<> restore(QString entryId, Hold held = {}) const;
  // Copies the entry's stored file into `folder` under its former name
  // (verified byte for byte; a free name when taken), then removes the entry.
  // Gives the new path. A failed copy leaves the entry in the trash.
  virtual QCoro::Task<QString> restoreToFolder(TrashEntryDto entry, QString folder) const;
  // Whether the drive the entry came from is connected again. Without a drive
  // record, and on any failure, the answer is ok.
  virtual QCoro::Task<RestoreDriveCheck> checkRestoreDrive(TrashEntryDto entry) const;
};

}  // namespace zandel
