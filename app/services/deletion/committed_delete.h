// One photo of a finished commit, and what happens to committed photos later:
// undo, the library copies held back from maintenance, the kind of a trash
// entry and the file name shown for a photo.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "services/deletion/delete_kind.h"
#include "services/photos/original_file_name.h"
#include "wire/photo_dto.h"

namespace zandel {

// Created by the commit and handed back by the commit screen to undo and
// finalize, which change the two flags in place. Entries are told apart by
// identity, so they live behind shared pointers. The flags only ever go from
// false to true.
struct CommittedDelete {
  QString entryId;  // the engine's trash entry id; "" for a permanent delete
  PhotoDto photo;   // the photo as the review knew it
  DeleteKind kind = DeleteKind::zandelTrash;
  bool irreversible = false;  // the photo cannot be brought back
  bool undone = false;        // an undo brought the photo back
};

using CommittedDeletePtr = std::shared_ptr<CommittedDelete>;
using CommittedDeletes = QList<CommittedDeletePtr>;

CommittedDeletePtr makeCommittedDelete(QString entryId, PhotoDto photo, DeleteKind kind);

// The media-store id of a phone-library entry, or absent.
using MediaStoreIdOf = std::function<std::optional<std::int64_t>(const CommittedDelete&)>;
// Puts one trash entry back (the review passes TrashApi::restore).
using RestoreTrashEntry = std::function<QCoro::Task<>(QString entryId)>;
// Awaited before each trash restore.
using BeforeRestore = std::function<QCoro::Task<>(CommittedDeletePtr entry)>;

// Brings back what a commit moved to a trash, one entry at a time in list
// order, and marks each restored entry undone. A restore that fails leaves
// its entry as it was (one debug-console line) and the undo goes on.
// Permanent entries are never touched.
QCoro::Task<> undoCommittedDeletes(CommittedDeletes entries, MediaStoreIdOf mediaStoreIdOf, RestoreTrashEntry restore,
                                   BeforeRestore beforeRestore);

// Trash entry ids of phone-library copies that trash maintenance must leave
// alone until the commit that made them is final. Lives for the whole run.
QSet<QString>& heldLibraryCopyIds();

// The kind by which a photo in the engine's trash list left its place. Here
// every entry belongs to the application's own trash list.
DeleteKind deleteKindFor();

// The file name shown for a photo in the commit and trash screens: the
// resolved name, except that a library photo whose resolved name is only its
// cache file's own name shows `fallbackText` (the catalogue's "unknown").
QString shownFileName(const OriginalFileName& resolved, const QString& path, const QString& fallbackText);

}  // namespace zandel
