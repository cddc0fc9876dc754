/*
 * Undo runs in two passes over the same shared entries: media-store photos first, as one untrash
 * request, then the entries in the application's or the system's trash, one restore at a time. The
 * passes communicate only through the two flags, which also let a repeated undo skip what is
 * already back. A failed restore is logged and does not stop the entries after it.
 */
#include "services/deletion/committed_delete.h"

#include <QDebug>

#include <exception>

#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/phone_libraries/android_library_trash_store.h"
#include "services/phone_libraries/android_media_store.h"
#include "services/storage/path_parts.h"

namespace zandel {
namespace {

// Phones only: photos the commit sent to the media store's trash come out of
// it first, then their app-trash copies are dropped as no longer needed.
QCoro::Task<> undoLibraryDeletes(const CommittedDeletes& entries, const MediaStoreIdOf& mediaStoreIdOf,
                                 const RestoreTrashEntry& restore) {
  QList<qint64> ids;
  CommittedDeletes collected;
  for (const CommittedDeletePtr& entry : entries) {
    if (entry->kind != DeleteKind::androidLibrary || entry->undone) continue;
    const std::optional<std::int64_t> id = mediaStoreIdOf(*entry);
    if (!id) continue;
    // Two entries can resolve to one media id; the later one takes the earlier one's slot, so both
    // lists keep the same length and order. Entries A(7), B(9), C(7) give ids 7, 9 and collected
    // C, B.
    if (const qsizetype known = ids.indexOf(*id); known >= 0) {
      collected[known] = entry;
    } else {
      ids << *id;
      collected << entry;
    }
  }
  if (collected.isEmpty()) co_return;
  const bool untrashed = co_await AndroidMediaStore::requestUntrash(ids);
  // Without the untrash no flag changes and the stored records stay, so a later undo can ask
  // again.
  if (!untrashed) co_return;

  std::exception_ptr failure;
  try {
    for (const CommittedDeletePtr& entry : collected) {
      // The photo itself is back once the untrash succeeded, so this is set before the copy is
      // tried; a failed copy only marks the entry irreversible.
      entry->undone = true;
      if (entry->irreversible) continue;
      std::exception_ptr restoreFailure;
      try {
        co_await restore(entry->entryId);
      } catch (...) {
        restoreFailure = std::current_exception();
      }
      if (restoreFailure) {
        entry->irreversible = true;
        qDebug().noquote() << QStringLiteral("undo: copy of %1 not restored: %2")
                                  .arg(entry->entryId, describeException(restoreFailure));
        DiagnosticsLog::instance().error(QStringLiteral("undo_restore_failed"), restoreFailure, std::nullopt,
                                         {{QStringLiteral("entryId"), entry->entryId}}, QStringLiteral("warn"));
      }
    }
  } catch (...) {
    // Kept until the ids are removed below, because a coroutine cannot await inside a catch
    // handler.
    failure = std::current_exception();
  }
  co_await AndroidLibraryTrashStore::remove(ids);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

CommittedDeletePtr makeCommittedDelete(QString entryId, PhotoDto photo, DeleteKind kind) {
  auto entry = std::make_shared<CommittedDelete>();
  entry->entryId = std::move(entryId);
  entry->photo = std::move(photo);
  entry->kind = kind;
  // A permanent delete starts out irreversible, which is one of the conditions that make undo pass
  // over it.
  entry->irreversible = kind == DeleteKind::permanent;
  return entry;
}

QCoro::Task<> undoCommittedDeletes(CommittedDeletes entries, MediaStoreIdOf mediaStoreIdOf, RestoreTrashEntry restore,
                                   BeforeRestore beforeRestore) {
  co_await undoLibraryDeletes(entries, mediaStoreIdOf, restore);
  for (const CommittedDeletePtr& entry : entries) {
    const bool inTrash = entry->kind == DeleteKind::zandelTrash || entry->kind == DeleteKind::systemTrash;
    if (!inTrash || entry->undone || entry->irreversible) continue;
    std::exception_ptr failure;
    try {
      // An exception from this hook counts as a failed restore: the trash entry is not touched and
      // stays open for another undo.
      co_await beforeRestore(entry);
      co_await restore(entry->entryId);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      qDebug().noquote() << QStringLiteral("undo: %1 not restored: %2").arg(entry->entryId, describeException(failure));
      DiagnosticsLog::instance().error(QStringLiteral("undo_restore_failed"), failure, std::nullopt,
                                       {{QStringLiteral("entryId"), entry->entryId}}, QStringLiteral("warn"));
      continue;
    }
    entry->undone = true;
  }
}

QSet<QString>& heldLibraryCopyIds() {
  static QSet<QString> ids;
  return ids;
}

DeleteKind deleteKindFor() { return DeleteKind::zandelTrash; }

// With a library photo stored as "ab12.jpg", a resolved name of "ab12.jpg" shows the fallback,
// while "IMG_1.jpg" is shown as it is.
QString shownFileName(const OriginalFileName& resolved, const QString& path, const QString& fallbackText) {
  if (resolved.origin == PhotoOrigin::file) return resolved.name;
  return resolved.name == pathBaseName(path) ? fallbackText : resolved.name;
}

}  // namespace zandel
