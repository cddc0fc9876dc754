/*
 * Records deletes that were carried out and undoes those that can be undone. An entry's kind and
 * flags decide whether the undo touches it, and the undo marks it in place, so whoever shares the
 * pointer sees the result.
 */
#include "services/committed_delete.h"

#include <QDebug>

#include <exception>

#include "services/async.h"
#include "services/path_parts.h"

namespace zandel {

CommittedDeletePtr makeCommittedDelete(QString entryId, PhotoDto photo, DeleteKind kind) {
  auto entry = std::make_shared<CommittedDelete>();
  entry->entryId = std::move(entryId);
  entry->photo = std::move(photo);
  entry->kind = kind;
  entry->irreversible = kind == DeleteKind::permanent;
  return entry;
}

// Works through the entries one after another, awaiting both callbacks for each. A failure in
// either one is logged and leaves only that entry as it was; the rest still get their turn.
QCoro::Task<> undoCommittedDeletes(CommittedDeletes entries, MediaStoreIdOf mediaStoreIdOf, RestoreTrashEntry restore,
                                   BeforeRestore beforeRestore) {
  Q_UNUSED(mediaStoreIdOf);
  for (const CommittedDeletePtr& entry : entries) {
    const bool inTrash = entry->kind == DeleteKind::zandelTrash || entry->kind == DeleteKind::systemTrash;
    // Skipping entries already undone makes a repeated call harmless: it retries just those that
    // failed before.
    if (!inTrash || entry->undone || entry->irreversible) continue;
    std::exception_ptr failure;
    try {
      co_await beforeRestore(entry);
      co_await restore(entry->entryId);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      qDebug().noquote() << QStringLiteral("undo: %1 not restored: %2").arg(entry->entryId, describeException(failure));
      continue;
    }
    // Set only after the restore has finished, so a failed entry stays eligible for another undo.
    entry->undone = true;
  }
}

QSet<QString>& heldLibraryCopyIds() {
  static QSet<QString> ids;
  return ids;
}

DeleteKind deleteKindFor() { return DeleteKind::zandelTrash; }

QString shownFileName(const OriginalFileName& resolved, const QString& path, const QString& fallbackText) {
  if (resolved.origin == PhotoOrigin::file) return resolved.name;
  // A name equal to the path's last part says nothing new: "1234" for a path ending in "/1234"
  // shows the fallback text instead.
  return resolved.name == pathBaseName(path) ? fallbackText : resolved.name;
}

}  // namespace zandel
