/*
 * Wraps the engine's trash calls in actions of the app-wide trash index lock, so that listing,
 * purging and restoring take turns. Where an entry leaves the trash, the same action goes on to
 * drop its drive record, which takes the store's own lock second, as the lock order demands.
 * Failures of the engine calls travel through the lock to the caller, while failures of the record
 * keeping are only logged. The drive check stands apart: it queues for neither lock and reads the
 * store as it is.
 */
#include "services/trash/trash_api.h"

#include <QDebug>

#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/storage/path_parts.h"
#include "services/storage/volume_roots.h"
#include "services/trash/restore_to_folder.h"
#include "services/trash/trash_drive_not_connected.h"
#include "services/trash/trash_drive_store.h"
#include "services/trash/trash_entry_gone.h"
#include "src/engine/engine_calls.h"

namespace zandel {
namespace {

// Drive records are bookkeeping: failing to update them never fails the
// trash operation itself.
QCoro::Task<> forgetDrives(QStringList entryIds) {
  // Catches everything, so awaiting this never throws: a purge that worked still reports success,
  // and the stale record simply stays in the store.
  try {
    co_await TrashDriveStore::remove(std::move(entryIds));
  } catch (...) {
    qDebug().noquote() << QStringLiteral("trash drive records not updated: ") +
                              describeException(std::current_exception());
    DiagnosticsLog::instance().error(QStringLiteral("trash_drive_records_not_updated"), std::current_exception(),
                                     std::nullopt, {}, QStringLiteral("warn"));
  }
}

}  // namespace

QCoro::Task<std::vector<TrashEntryDto>> TrashApi::list(Hold held) const {
  auto listing = trashIndexLock().run([]() { return listTrash(); }, held);
  co_return co_await std::move(listing);
}

QCoro::Task<> TrashApi::remove(QStringList entryIds, Hold held) const {
  auto removing = trashIndexLock().run(
      [entryIds]() -> QCoro::Task<> {
        // The order matters: if the engine call throws, forgetDrives is not reached, and entries
        // that may still be in the trash keep their records.
        co_await removeTrashEntries(entryIds);
        co_await forgetDrives(entryIds);
      },
      held);
  co_await std::move(removing);
}

QCoro::Task<> TrashApi::restore(QString entryId, Hold held) const {
  auto restoring = trashIndexLock().run(
      [entryId]() -> QCoro::Task<> {
        const TrashRestoreOutcome outcome = co_await restoreFromTrash(entryId);
        // Thrown before forgetDrives, so the record survives for a later try with the drive
        // connected.
        if (outcome == TrashRestoreOutcome::driveNotConnected) throw TrashDriveNotConnected();
        // Restored or gone: either way the entry has left the trash.
        const QStringList ids{entryId};
        co_await forgetDrives(ids);
        // Thrown last, because throwing earlier would skip forgetDrives and leave a record for an
        // entry that no longer exists.
        if (outcome == TrashRestoreOutcome::gone) throw TrashEntryGone();
      },
      held);
  co_await std::move(restoring);
}

// Takes no hold from its caller, so awaiting it inside an action of the trash index lock would
// wait for that action forever. If the copy succeeds but the removal throws, the caller gets the
// failure and the new file stays in the folder.
QCoro::Task<QString> TrashApi::restoreToFolder(TrashEntryDto entry, QString folder) const {
  auto restoring = trashIndexLock().run([entry, folder](Hold hold) -> QCoro::Task<QString> {
    const QString restored = co_await copyVerifiedToFolder(QString::fromStdString(entry.trashPath), folder,
                                                           pathBaseName(QString::fromStdString(entry.originalPath)));
    // Only a verified copy lets the entry go.
    const QStringList ids{QString::fromStdString(entry.entryId)};
    const TrashApi api;
    // Needs the hold: without it, remove would queue behind the very action that awaits it.
    auto removing = api.remove(ids, hold);
    co_await std::move(removing);
    co_return restored;
  });
  co_return co_await std::move(restoring);
}

QCoro::Task<RestoreDriveCheck> TrashApi::checkRestoreDrive(TrashEntryDto entry) const {
  try {
    const TrashDriveRecords records = co_await TrashDriveStore::load();
    const TrashDriveRecord* record = records.find(QString::fromStdString(entry.entryId));
    if (!record) co_return RestoreDriveCheck{};
    const TrashDriveRecord found = *record;
    const DriveCheck check = co_await checkDrive(found);
    co_return RestoreDriveCheck{check, volumeDisplayName(found.root)};
  } catch (...) {
    qDebug().noquote() << QStringLiteral("restore drive check skipped: ") + describeException(std::current_exception());
    DiagnosticsLog::instance().error(QStringLiteral("restore_drive_check_skipped"), std::current_exception(),
                                     std::nullopt, {{QStringLiteral("entryId"), QString::fromStdString(entry.entryId)}},
                                     QStringLiteral("warn"));
  }
  // Reached only after a failure. The answer is ok without a drive name; restore still finds out
  // for itself whether the drive is there.
  co_return RestoreDriveCheck{};
}

}  // namespace zandel
