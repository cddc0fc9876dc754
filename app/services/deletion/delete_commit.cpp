/*
 * Runs a commit in stages: plan the off-drive photos, stop if the plan is held, make sure of the
 * library copies, then delete photo by photo while collecting entries, changed photos and drive
 * records. Nothing is deleted before the plan is settled, since that is the last point where the
 * whole commit can still be called off. Both the finished and the failed path save the drive
 * records, because photos already moved need them in either case.
 */
#include "services/deletion/delete_commit.h"

#include <QElapsedTimer>

#include <exception>

#include "services/core/async.h"
#include "services/deletion/partial_commit_exception.h"
#include "services/deletion/photo_changed_since_scan.h"
#include "services/deletion/photo_deletion.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "services/diagnostics/system_profile.h"
#include "services/platform/platform.h"
#include "services/storage/volume_roots.h"
#include "services/trash/trash_drive_store.h"
#include "services/trash/trash_index_lock.h"
#include "usage_counters/src/usage.h"

namespace zandel {
namespace {

// Runs detached, so the commit does not wait for the breadcrumb to be written.
void setPhaseSoon(SessionPhase phase, const QString& lastEvent) {
  spawnDetached(SessionBreadcrumb::instance().setPhase(phase, lastEvent), QStringLiteral("session_phase"));
}

qint64 bytesOf(const QList<PhotoDto>& photos) {
  qint64 total = 0;
  for (const PhotoDto& photo : photos) total += photo.sizeBytes;
  return total;
}

// The photos whose library copy could be made sure of; the others stay
// queued and are only logged.
QCoro::Task<QList<PhotoDto>> withLibraryCopies(QList<PhotoDto> photos) {
  QList<PhotoDto> available;
  int unavailable = 0;
  for (const PhotoDto& photo : photos) {
    // Checked one after the other, which keeps the photos in the order the commit was given.
    if (co_await ensureLibraryCopy(photo)) {
      available << photo;
    } else {
      ++unavailable;
    }
  }
  if (unavailable > 0) {
    DiagnosticsLog::instance().event(QStringLiteral("commit_copy_unavailable"),
                                     {{QStringLiteral("count"), unavailable}});
  }
  co_return available;
}

}  // namespace

QCoro::Task<> saveDriveRecords(QList<TrashDriveRecord> records) {
  try {
    // The photos have already moved when this runs, so an exception must not make the commit look
    // failed.
    co_await TrashDriveStore::add(std::move(records));
  } catch (...) {
    DiagnosticsLog::instance().error(QStringLiteral("trash_drive_records"), std::current_exception(), std::nullopt, {},
                                     QStringLiteral("warn"));
  }
}

QCoro::Task<CommitResult> commitDeletes(QList<PhotoDto> photos, ConsentPtr consent, ConfirmPermanentDelete confirm,
                                        CommitHooks hooks) {
  QElapsedTimer stopwatch;
  stopwatch.start();
  DiagnosticsLog& log = DiagnosticsLog::instance();
  const int targetCount = static_cast<int>(photos.size());
  log.event(QStringLiteral("commit_start"),
            {{QStringLiteral("targets"), targetCount}, {QStringLiteral("platform"), Platform::instance().osName()}});
  setPhaseSoon(SessionPhase::committing, QStringLiteral("commit_start"));
  if (!photos.isEmpty()) {
    // Without a trash location the first photo's path stands in for it, hence the check for an
    // empty list.
    const QString location = trashLocationForPlatform().value_or(QString::fromStdString(photos.first().path));
    spawnDetached(logStorageHeadroom(location, QStringLiteral("commit")), QStringLiteral("storage_headroom"));
  }

  // Photos the Recycle Bin takes never count as off-drive, wherever they lie.
  QList<PhotoDto> candidates = co_await photosOutsideSystemTrash(photos);
  const OffDriveCommitPlan plan = co_await prepareOffDriveCommit(std::move(candidates), confirm, consent);
  const OffDriveSpacePlan& space = plan.space;
  // The same pointer means the consent passed in was used, not one obtained through `confirm`. The
  // null test comes first because two null consents would also compare equal.
  if (plan.consent && plan.consent == consent) {
    log.event(QStringLiteral("commit_skip_copy"),
              {{QStringLiteral("offDrive"), static_cast<int>(space.photos().size())},
               {QStringLiteral("bytes"), bytesOf(space.photos())}});
  }
  // Returns before the library copies and before `hooks.started`, so the caller sees no sign of a
  // started commit.
  if (plan.held) {
    const std::optional<qint64> free = space.freeBytes();
    log.event(QStringLiteral("commit_held_no_room"),
              {{QStringLiteral("offDrive"), static_cast<int>(space.photos().size())},
               {QStringLiteral("neededBytes"), space.neededBytes()},
               {QStringLiteral("freeBytes"), free ? QVariant(*free) : QVariant()}});
    setPhaseSoon(SessionPhase::reviewing, QStringLiteral("commit_held"));
    co_return CommitResult{};
  }

  // `photos` is moved from here on; the logs below use `targetCount`, taken at the start.
  const QList<PhotoDto> targets = co_await withLibraryCopies(std::move(photos));

  CommittedDeletes entries;
  QList<PhotoDto> changed;
  QList<TrashDriveRecord> records;
  if (hooks.started) hooks.started();
  std::exception_ptr failure;
  try {
    for (const PhotoDto& photo : targets) {
      // Present only for photos the plan found off-drive.
      const std::optional<QString> root = space.rootOf(photo.id);
      CommittedDeletePtr entry;
      // A photo whose file changed since the scan stays where it is and stays queued; the others go on.
      try {
        // Both conditions are needed: a photo on the trash's own volume has no root and still goes
        // to the trash, even when the commit carries a consent.
        if (root && plan.consent && plan.consent->covers(photo.id)) {
          co_await permanentlyDeletePhoto(photo, plan.consent);
          entry = makeCommittedDelete(QString(), photo, DeleteKind::permanent);
        } else {
          // One lock turn per photo: maintenance and the trash screen may run
          // between two photos, never inside one engine trash call.
          auto trashing = trashIndexLock().run([photo] { return deletePhotoAndTrash(photo); });
          const TrashedPhoto trashed = co_await std::move(trashing);
          entry = makeCommittedDelete(trashed.entryId, photo,
                                      trashed.systemTrash ? DeleteKind::systemTrash : DeleteKind::zandelTrash);
          // The root is recorded even when the drive's identity could not be read; the identity is
          // then simply absent.
          if (root) records << TrashDriveRecord{trashed.entryId, *root, plan.identityByRoot.value(*root)};
        }
      } catch (const PhotoChangedSinceScan&) {
        changed << photo;
        // A changed photo gets no entry and no `committed` call, so the caller's per-photo updates
        // pass it by.
        continue;
      }
      // Added before the hook runs: if the hook throws, the photo has already left its place and
      // must still be among the entries handed back.
      entries << entry;
      if (hooks.committed) hooks.committed(entry);
    }
  } catch (...) {
    // Ends the loop at the first other failure; the handling waits until after the handler because
    // saving the records has to be awaited.
    failure = std::current_exception();
  }
  if (!changed.isEmpty()) {
    log.warn(QStringLiteral("commit_changed_since_scan"),
             {{QStringLiteral("count"), static_cast<int>(changed.size())}});
  }

  if (failure) {
    Usage::count(UsageCounter::commitFailed);
    // What was trashed so far must stay restorable to its own drive.
    co_await saveDriveRecords(records);
    log.error(QStringLiteral("commit_failed"), failure, std::nullopt,
              {{QStringLiteral("targets"), targetCount},
               {QStringLiteral("committedBeforeFailure"), static_cast<int>(entries.size())},
               {QStringLiteral("elapsedMs"), stopwatch.elapsed()}});
    setPhaseSoon(SessionPhase::reviewing, QStringLiteral("commit_finished"));
    // With five targets, the second changed and the fourth failing, two entries exist and the
    // partial exception carries them. If the first target fails, the original exception goes out
    // unchanged.
    if (entries.isEmpty()) std::rethrow_exception(failure);
    throw PartialCommitException(failure, entries);
  }

  setPhaseSoon(SessionPhase::reviewing, QStringLiteral("commit_finished"));
  co_await saveDriveRecords(records);
  int permanent = 0;
  for (const CommittedDeletePtr& entry : entries) permanent += entry->kind == DeleteKind::permanent ? 1 : 0;
  // `targets` counts what was passed in, so it can exceed `committed`: 10 photos with one copy
  // unavailable and two changed give 7 committed.
  log.event(QStringLiteral("commit_complete"), {{QStringLiteral("targets"), targetCount},
                                                {QStringLiteral("committed"), static_cast<int>(entries.size())},
                                                {QStringLiteral("permanent"), permanent},
                                                {QStringLiteral("elapsedMs"), stopwatch.elapsed()}});
  co_return CommitResult{entries, changed};
}

}  // namespace zandel
