// The commit of pending deletions, photo by photo: the off-drive plan, the
// library copies, then each photo to the Recycle Bin or the application's
// trash under the trash index lock (or, with consent, deleted for good), and
// the drive records of the off-drive copies.
//
// The review screen calls it and keeps what belongs to the screen: its busy
// state and the per-photo updates of its decisions (through the hooks), the
// usage counts of a finished commit, and what a failure shows. The commit
// logs "commit_start", "commit_skip_copy", "commit_held_no_room",
// "commit_copy_unavailable", "commit_changed_since_scan", "commit_failed" and
// "commit_complete" itself, counts commitFailed and sets the session phase.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

#include "services/deletion/commit_result.h"
#include "services/deletion/off_drive_commit.h"
#include "services/deletion/permanent_delete_consent.h"
#include "services/trash/trash_drive_record.h"
#include "wire/photo_dto.h"

namespace zandel {

struct CommitHooks {
  // Once, right before the first photo is deleted.
  std::function<void()> started;
  // After each photo that left its place, in order.
  std::function<void(const CommittedDeletePtr& entry)> committed;
};

// Commits `photos` in their order. `consent` is the delete-without-copy
// consent of the commit screen, if any; `confirm` asks for the no-room
// consent. A held commit gives no entries and deletes nothing. A photo whose
// file changed since the scan is left in place and named in the result, and
// the commit goes on. When a photo fails, the photos before it stay committed
// and their drive records are saved; the failure itself is raised when no
// photo was committed, otherwise PartialCommitException with the committed
// entries.
QCoro::Task<CommitResult> commitDeletes(QList<PhotoDto> photos, ConsentPtr consent, ConfirmPermanentDelete confirm,
                                        CommitHooks hooks = {});

// Stores the drive records of a commit; a failure is logged as the warning
// "trash_drive_records" and goes no further.
QCoro::Task<> saveDriveRecords(QList<TrashDriveRecord> records);

}  // namespace zandel
