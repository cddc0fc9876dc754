// The application's engine calls. Each reads the process-wide bridge when
// called and fails with EngineStateError at once, before anything is sent,
// while the bridge is not initialised. See EngineApi for what each does and
// how it fails.
#pragma once

#include "src/engine/engine_api.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zandel {

QCoro::Task<std::int64_t> countKeptPhotos();
QCoro::Task<QByteArray> extractRawPreviewBytes(const QString& path);
QCoro::Task<std::vector<TrashEntryDto>> listTrash();
QCoro::Task<> permanentlyDeleteOffDrivePhoto(const QString& path, std::int64_t scannedSizeBytes);
QCoro::Task<RegroupResultDto> reclusterPhotos(const std::vector<std::int64_t>& photoIds,
                                              const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options);
QCoro::Task<> removeTrashEntries(const QStringList& entryIds);
QCoro::Task<std::int64_t> resetKeptPhotos();
QCoro::Task<TrashRestoreOutcome> restoreFromTrash(const QString& entryId);
ScanEventStream scanLibrary(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options);
QCoro::Task<> setDecision(std::int64_t photoId, const std::optional<QString>& decision);
bool systemTrashAvailable(const QString& path);
QCoro::Task<TrashedPhotoDto> trashPhoto(const QString& path, std::int64_t scannedSizeBytes, bool preferSystemTrash);

}  // namespace zandel
