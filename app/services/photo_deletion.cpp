/*
 * Records a delete decision for a photo and then removes its file, through trashPhoto or
 * permanently. Both routes await setDecision first, so a decision that fails to be recorded leaves
 * the file untouched.
 */
#include "services/photo_deletion.h"

#include "services/diagnostics_log.h"
#include "services/state_error.h"
#include "src/engine/engine_calls.h"

namespace zandel {
namespace {

const QString kDelete = QStringLiteral("delete");

}  // namespace

bool goesToSystemTrash(const QString& path) {
  // An exception from the availability check counts as no trash, so the answer is a plain yes or
  // no.
  try {
    return systemTrashAvailable(path);
  } catch (...) {
    return false;
  }
}

QCoro::Task<TrashedPhoto> deletePhotoAndTrash(PhotoDto photo) {
  co_await setDecision(photo.id, kDelete);
  const TrashedPhotoDto trashed = co_await trashPhoto(QString::fromStdString(photo.path), true);
  // A warning does not fail the deletion: it is logged and the entry id is still returned.
  if (trashed.warning) {
    DiagnosticsLog::instance().warn(QStringLiteral("system_trash_refused"),
                                    {{QStringLiteral("reason"), QString::fromStdString(*trashed.warning)}});
  }
  co_return TrashedPhoto{QString::fromStdString(trashed.entryId), trashed.systemTrash};
}

QCoro::Task<> permanentlyDeletePhoto(PhotoDto photo, ConsentPtr consent) {
  // Checked before the decision is written, so a refusal changes nothing.
  if (!consent || !consent->covers(photo.id)) {
    throw StateError(QStringLiteral("photo %1 was not confirmed for permanent delete").arg(photo.id).toStdString());
  }
  co_await setDecision(photo.id, kDelete);
  co_await permanentlyDeleteOffDrivePhoto(QString::fromStdString(photo.path));
}

QCoro::Task<bool> ensureLibraryCopy(PhotoDto) { co_return true; }

}  // namespace zandel
