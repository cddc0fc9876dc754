// Emptying the application's trash of entries older than the retention
// setting (at start, daily and whenever the trash screen opens), and the
// trash summary for the trash button's badge.
#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <vector>

#include "services/settings/app_settings.h"
#include "services/trash/trash_index_lock.h"
#include "services/trash/trash_summary.h"
#include "wire/trash_entry_dto.h"

namespace zandel {

// Purges, in one run under the trash index lock, the entries of the
// application's trash trashed more than `autoEmptyTrashDays` days before the
// run starts. A retention below 1 never purges; Recycle Bin entries are never
// purged here. Gives the number of entries removed. Failures propagate.
QCoro::Task<int> runTrashMaintenance(AppSettings settings);

// What the trash screen runs before it lists the trash: the settings loaded
// afresh and a maintenance run with them. A failure of either is logged as
// the warning "trash_maintenance" and goes no further.
QCoro::Task<> runTrashMaintenanceQuietly();

// Purges phone-library copies that no commit holds back; the application's
// own trash is never swept. Gives how many went.
QCoro::Task<int> sweepLibraryCopies(std::vector<TrashEntryDto> entries, TrashIndexLock::Hold held = {});

// Whether the trash screen lists the entry: every entry here.
bool isListedInTrash(const TrashEntryDto& entry);

// The entries whose phone-folder originals could not be deleted and must stay
// in the trash. There are no such originals on the desktop: always empty.
QCoro::Task<QSet<QString>> permanentlyDeleteAndroidFolderCacheOriginals();

// The engine's list read without the lock, summed up: the entries of the
// application's own trash (not those in the Recycle Bin), their size read
// from their stored files off the UI thread, one that cannot be read counting 0.
QCoro::Task<TrashSummary> loadTrashSummary();

}  // namespace zandel
