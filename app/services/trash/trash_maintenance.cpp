/*
 * Purges trash entries in one of two ways, depending on the delete kind, and counts them. Where
 * the kind is zandelTrash, the sweep finds nothing to do and entries past the retention go;
 * otherwise isListedInTrash is false for every entry, so nothing expires and the sweep removes
 * what is not among the held library copies. A maintenance run is one action of the trash index
 * lock and passes its hold to the nested calls, which would otherwise wait for it forever. The
 * summary filters entries as expiry does, but takes no lock.
 */
#include "services/trash/trash_maintenance.h"

#include <QStringList>

#include <chrono>
#include <limits>

#include "services/core/clock.h"
#include "services/deletion/committed_delete.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/trash/trash_api.h"
#include "services/trash/trash_listing.h"
#include "src/engine/engine_calls.h"

namespace zandel {
namespace {

constexpr qint64 kSecondsPerDay = 24 * 60 * 60;

// The instant `days` days before `now`, in whole seconds since the epoch; the
// earliest representable second when that lies before it. Saturating keeps
// an absurd retention from wrapping round to a cut-off in the future, which
// would purge everything.
qint64 cutOffSeconds(Clock::TimePoint now, qint64 days) {
  const qint64 nowSeconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() / 1000;
  constexpr qint64 kEarliest = std::numeric_limits<qint64>::min();
  // Tested by division, before the product below could overflow: the largest number of days that
  // passes is 106751991167300.
  if (days > std::numeric_limits<qint64>::max() / kSecondsPerDay) return kEarliest;
  const qint64 span = days * kSecondsPerDay;
  // With now at 1000000 s and 3 days, span is 259200 and the cut-off 740800. A negative `days`
  // would overflow this sum; maintain returns before the call when the retention is below 1.
  if (nowSeconds < kEarliest + span) return kEarliest;
  return nowSeconds - span;
}

QCoro::Task<int> maintain(qint64 retentionDays, TrashIndexLock::Hold hold) {
  // The run measures from its own start, not from when it was queued.
  const Clock::TimePoint now = Clock::now();
  const TrashApi api;
  const std::vector<TrashEntryDto> all = co_await api.list(hold);
  const int swept = co_await sweepLibraryCopies(all, hold);

  // A retention of zero or less turns expiry off, but the sweep has already run and still counts.
  if (retentionDays < 1) co_return swept;
  const qint64 cutOff = cutOffSeconds(now, retentionDays);
  std::vector<TrashEntryDto> expired;
  // The comparison with the cut-off is strict: an entry trashed in exactly that second stays until
  // a later run.
  for (const TrashEntryDto& entry : all) {
    // Emptying the Recycle Bin is the operating system's business.
    if (isListedInTrash(entry) && !entry.systemTrash && entry.trashedAt < cutOff) expired.push_back(entry);
  }
  if (expired.empty()) co_return swept;

  // Ids in this set are spared from the purge; the set given below is empty, so every expired
  // entry goes.
  const QSet<QString> kept = co_await permanentlyDeleteAndroidFolderCacheOriginals();
  QStringList ids;
  for (const TrashEntryDto& entry : expired) {
    const QString id = QString::fromStdString(entry.entryId);
    if (!kept.contains(id)) ids << id;
  }
  if (!ids.isEmpty()) co_await api.remove(ids, hold);
  // No entry is counted twice: while the delete kind stays the same, only one of the two numbers
  // can be above zero.
  co_return static_cast<int>(ids.size()) + swept;
}

}  // namespace

QCoro::Task<int> runTrashMaintenance(AppSettings settings) {
  const qint64 retentionDays = settings.autoEmptyTrashDays;
  auto run = trashIndexLock().run([retentionDays](TrashIndexLock::Hold hold) { return maintain(retentionDays, hold); });
  co_return co_await std::move(run);
}

QCoro::Task<int> sweepLibraryCopies(std::vector<TrashEntryDto> entries, TrashIndexLock::Hold held) {
  auto sweep = trashIndexLock().run(
      [entries = std::move(entries)](TrashIndexLock::Hold hold) -> QCoro::Task<int> {
        QStringList ids;
        for (const TrashEntryDto& entry : entries) {
          if (deleteKindFor() == DeleteKind::zandelTrash) continue;
          const QString id = QString::fromStdString(entry.entryId);
          if (!heldLibraryCopyIds().contains(id)) ids << id;
        }
        if (ids.isEmpty()) co_return 0;
        const TrashApi api;
        auto removing = api.remove(ids, hold);
        co_await std::move(removing);
        co_return static_cast<int>(ids.size());
      },
      held);
  co_return co_await std::move(sweep);
}

// Covers loading the settings as well as the run, and drops the count, so the caller sees neither
// a failure nor a result.
QCoro::Task<> runTrashMaintenanceQuietly() {
  try {
    const AppSettings settings = co_await AppSettings::load();
    co_await runTrashMaintenance(settings);
  } catch (...) {
    DiagnosticsLog::instance().error(QStringLiteral("trash_maintenance"), std::current_exception(), std::nullopt, {},
                                     QStringLiteral("warn"));
  }
}

bool isListedInTrash(const TrashEntryDto&) { return deleteKindFor() == DeleteKind::zandelTrash; }

QCoro::Task<QSet<QString>> permanentlyDeleteAndroidFolderCacheOriginals() { co_return QSet<QString>(); }

QCoro::Task<TrashSummary> loadTrashSummary() {
  const std::vector<TrashEntryDto> entries = co_await listTrash();
  std::vector<TrashEntryDto> own;
  for (const TrashEntryDto& entry : entries) {
    if (isListedInTrash(entry) && !entry.systemTrash) own.push_back(entry);
  }
  // Counted here because the next line moves `own` away.
  const int count = static_cast<int>(own.size());
  auto sizing = trashStoredBytes(std::move(own));
  const qint64 bytes = co_await std::move(sizing);
  co_return TrashSummary{count, bytes};
}

}  // namespace zandel
