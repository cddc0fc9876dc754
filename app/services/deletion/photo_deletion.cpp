/*
 * Carries out the deletion of single photos through the engine. Both deleting coroutines store the
 * decision first, then pass the path together with the scanned size, and turn the changed-file
 * refusal into PhotoChangedSinceScan while other errors pass through. The trash query and the
 * library copy report trouble as false instead of raising it.
 */
#include "services/deletion/photo_deletion.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "services/core/state_error.h"
#include "services/deletion/photo_changed_since_scan.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/phone_libraries/library_photo_bytes.h"
#include "src/engine/engine_calls.h"
#include "src/engine/engine_declared_error.h"

namespace zandel {
namespace {

const QString kDelete = QStringLiteral("delete");

}  // namespace

bool goesToSystemTrash(const QString& path) {
  try {
    return systemTrashAvailable(path);
  } catch (...) {
    return false;
  }
}

QCoro::Task<QList<PhotoDto>> photosOutsideSystemTrash(QList<PhotoDto> photos) {
  // Each answer blocks this thread for a moment; thousands of them in a row
  // would freeze the window.
  constexpr qint64 kTurnNs = 8'000'000;
  QList<PhotoDto> outside;
  QElapsedTimer turn;
  turn.start();
  for (const PhotoDto& photo : photos) {
    if (!goesToSystemTrash(QString::fromStdString(photo.path))) outside << photo;
    // Time is checked after each answer, not during one: with answers of 3 ms each, the pause
    // comes after the third, at 9 ms.
    if (turn.nsecsElapsed() > kTurnNs) {
      // Even a sleep of zero returns through the event loop, so waiting events run before the next
      // photo is asked about.
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
      turn.restart();
    }
  }
  co_return outside;
}

QCoro::Task<TrashedPhoto> deletePhotoAndTrash(PhotoDto photo) {
  co_await setDecision(photo.id, kDelete);
  TrashedPhotoDto trashed;
  try {
    // The size the scan saw goes along: the engine trashes only that file.
    trashed = co_await trashPhoto(QString::fromStdString(photo.path), photo.sizeBytes, true);
  } catch (const EngineDeclaredError& error) {
    if (PhotoChangedSinceScan::isRefusal(error.message())) throw PhotoChangedSinceScan(photo, error.message());
    throw;
  }
  // The warning accompanies a trashing that succeeded, so it is logged and the entry is still
  // returned.
  if (trashed.warning) {
    DiagnosticsLog::instance().warn(QStringLiteral("system_trash_refused"),
                                    {{QStringLiteral("reason"), QString::fromStdString(*trashed.warning)}});
  }
  co_return TrashedPhoto{QString::fromStdString(trashed.entryId), trashed.systemTrash};
}

QCoro::Task<> permanentlyDeletePhoto(PhotoDto photo, ConsentPtr consent) {
  // A null consent counts as no consent. The check stands before setDecision, so a photo that is
  // refused here keeps its stored decision.
  if (!consent || !consent->covers(photo.id)) {
    throw StateError(QStringLiteral("photo %1 was not confirmed for permanent delete").arg(photo.id).toStdString());
  }
  co_await setDecision(photo.id, kDelete);
  try {
    co_await permanentlyDeleteOffDrivePhoto(QString::fromStdString(photo.path), photo.sizeBytes);
  } catch (const EngineDeclaredError& error) {
    if (PhotoChangedSinceScan::isRefusal(error.message())) throw PhotoChangedSinceScan(photo, error.message());
    throw;
  }
}

QCoro::Task<bool> ensureLibraryCopy(PhotoDto photo) {
  // Taken as a copy now, because the photo itself is moved into the fetch below.
  const QString path = QString::fromStdString(photo.path);
  // Only a missing file at a known cache path is fetched. A missing file at another path also
  // answers true, so true does not prove that a file exists.
  if (!isKnownCachePath(path) || QFileInfo::exists(path)) co_return true;
  try {
    const std::optional<QByteArray> bytes = co_await fetchPhotoBytes(std::move(photo));
    if (!bytes) co_return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) co_return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) co_return false;
    // The write may only have reached QFile's buffer; the flush brings out an error such as a full
    // disk while the file can still be removed.
    if (file.write(*bytes) == bytes->size() && file.flush()) co_return true;
    // A partial copy must not pass for the photo next time.
    file.remove();
    co_return false;
  } catch (...) {
    co_return false;
  }
}

}  // namespace zandel
