#include "src/engine/engine_calls.h"

#include "src/engine/engine_bridge.h"

namespace zandel {
namespace {

EngineApi& api() { return EngineBridge::instance().api(); }

}  // namespace

QCoro::Task<std::int64_t> countKeptPhotos() { return api().countKeptPhotos(); }

QCoro::Task<QByteArray> extractRawPreviewBytes(const QString& path) { return api().extractRawPreviewBytes(path); }

QCoro::Task<std::vector<TrashEntryDto>> listTrash() { return api().listTrash(); }

QCoro::Task<> permanentlyDeleteOffDrivePhoto(const QString& path, std::int64_t scannedSizeBytes) {
  return api().permanentlyDeleteOffDrivePhoto(path, scannedSizeBytes);
}

QCoro::Task<RegroupResultDto> reclusterPhotos(const std::vector<std::int64_t>& photoIds,
                                              const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options) {
  return api().reclusterPhotos(photoIds, roots, options);
}

QCoro::Task<> removeTrashEntries(const QStringList& entryIds) { return api().removeTrashEntries(entryIds); }

QCoro::Task<std::int64_t> resetKeptPhotos() { return api().resetKeptPhotos(); }

QCoro::Task<TrashRestoreOutcome> restoreFromTrash(const QString& entryId) { return api().restoreFromTrash(entryId); }

ScanEventStream scanLibrary(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options) {
  return api().scanLibrary(roots, options);
}

QCoro::Task<> setDecision(std::int64_t photoId, const std::optional<QString>& decision) {
  return api().setDecision(photoId, decision);
}

bool systemTrashAvailable(const QString& path) { return api().systemTrashAvailable(path); }

QCoro::Task<TrashedPhotoDto> trashPhoto(const QString& path, std::int64_t scannedSizeBytes, bool preferSystemTrash) {
  return api().trashPhoto(path, scannedSizeBytes, preferSystemTrash);
}

}  // namespace zandel
