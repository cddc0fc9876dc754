/*
 * Turns the application's engine calls into typed requests on the process-wide bridge. Each
 * function converts its Qt arguments to standard strings and vectors, fills the argument struct of
 * one call type and hands it to the call stubs, whose task, stream or plain value goes back to the
 * caller. These functions are not coroutines themselves, so the bridge lookup and the conversions
 * run in the caller before any task exists.
 */
#include "src/engine/engine_calls.h"

#include "src/engine/engine_bridge.h"
#include "wire/calls/count_kept_photos_call.h"
#include "wire/calls/extract_raw_preview_bytes_call.h"
#include "wire/calls/list_trash_call.h"
#include "wire/calls/permanently_delete_off_drive_photo_call.h"
#include "wire/calls/recluster_photos_call.h"
#include "wire/calls/remove_trash_entries_call.h"
#include "wire/calls/reset_kept_photos_call.h"
#include "wire/calls/restore_from_trash_call.h"
#include "wire/calls/scan_library_call.h"
#include "wire/calls/set_decision_call.h"
#include "wire/calls/system_trash_available_call.h"
#include "wire/calls/trash_photo_call.h"

#include <string>
#include <utility>

namespace zandel {
namespace {

// Asks for the bridge on each call and keeps no reference, so one swapped in by
// `setInstanceForTesting` serves the very next call.
EngineApi& api() { return EngineBridge::instance().api(); }

// Takes the task by value so that the coroutine frame owns it across the wait; a reference would
// dangle once the calling function returned. A failure of the reply passes through `co_await` into
// the returned task.
QCoro::Task<QByteArray> asByteArray(QCoro::Task<std::vector<std::uint8_t>> reply) {
  const std::vector<std::uint8_t> bytes = co_await std::move(reply);
  // The explicit size keeps zero bytes inside the image, and the copy outlives `bytes`, which dies
  // with this frame.
  co_return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QCoro::Task<std::int64_t> countKeptPhotos() { return api().call<CountKeptPhotosCall>({}); }

QCoro::Task<QByteArray> extractRawPreviewBytes(const QString& path) {
  // `api()` runs as part of the argument, before the coroutine starts, so an uninitialised bridge
  // throws here and not through the returned task.
  return asByteArray(api().call<ExtractRawPreviewBytesCall>({.path = path.toStdString()}));
}

QCoro::Task<std::vector<TrashEntryDto>> listTrash() { return api().call<ListTrashCall>({}); }

QCoro::Task<> permanentlyDeleteOffDrivePhoto(const QString& path, std::int64_t scannedSizeBytes) {
  // The modification time is left to the engine's own record of the scan.
  return api().call<PermanentlyDeleteOffDrivePhotoCall>({.path = path.toStdString(), .sizeBytes = scannedSizeBytes});
}

QCoro::Task<RegroupResultDto> reclusterPhotos(const std::vector<std::int64_t>& photoIds,
                                              const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options) {
  return api().call<ReclusterPhotosCall>({.photoIds = photoIds, .roots = roots, .options = options});
}

QCoro::Task<> removeTrashEntries(const QStringList& entryIds) {
  std::vector<std::string> ids;
  ids.reserve(static_cast<std::size_t>(entryIds.size()));
  for (const QString& id : entryIds) ids.push_back(id.toStdString());
  return api().call<RemoveTrashEntriesCall>({.entryIds = std::move(ids)});
}

QCoro::Task<std::int64_t> resetKeptPhotos() { return api().call<ResetKeptPhotosCall>({}); }

QCoro::Task<TrashRestoreOutcome> restoreFromTrash(const QString& entryId) {
  return api().call<RestoreFromTrashCall>({.entryId = entryId.toStdString()});
}

ScanEventStream scanLibrary(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options) {
  return api().call<ScanLibraryCall>({.roots = roots, .options = options});
}

QCoro::Task<> setDecision(std::int64_t photoId, const std::optional<QString>& decision) {
  // An absent decision stays absent, while a present but empty one is sent as an empty string; the
  // two must not be merged.
  std::optional<std::string> text;
  if (decision) text = decision->toStdString();
  return api().call<SetDecisionCall>({.photoId = photoId, .decision = std::move(text)});
}

bool systemTrashAvailable(const QString& path) {
  return api().call<SystemTrashAvailableCall>({.path = path.toStdString()});
}

QCoro::Task<TrashedPhotoDto> trashPhoto(const QString& path, std::int64_t scannedSizeBytes, bool preferSystemTrash) {
  // The modification time is left to the engine's own record of the scan.
  return api().call<TrashPhotoCall>(
      {.photo = {.path = path.toStdString(), .sizeBytes = scannedSizeBytes}, .preferSystemTrash = preferSystemTrash});
}

}  // namespace zandel
