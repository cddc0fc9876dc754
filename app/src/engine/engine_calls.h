// The application's engine calls, one routine per call (its arguments and
// result are declared in wire/calls/). Each reads the process-wide bridge when
// called and fails with EngineStateError at once, before anything is sent,
// while the bridge is not initialised.
//
// Failures: a reply with code 3 raises EnginePanic; code 1 raises
// EngineDeclaredError (the bare message) for the calls that declare a string
// error (extractRawPreviewBytes, permanentlyDeleteOffDrivePhoto, trashPhoto)
// and EngineReplyError for the others; a reply that cannot be decoded raises
// its EngineWireError. On the scan stream code 1 is an EngineError.
#pragma once

#include "src/engine/engine_api.h"
#include "wire/regroup_result_dto.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_root_dto.h"
#include "wire/trash_entry_dto.h"
#include "wire/trash_restore_outcome.h"
#include "wire/trashed_photo_dto.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace zandel {

// How many photos the engine remembers as kept.
QCoro::Task<std::int64_t> countKeptPhotos();
// The preview image stored inside a RAW file. Error: the engine's message.
QCoro::Task<QByteArray> extractRawPreviewBytes(const QString& path);
// Every entry of the engine's trash index.
QCoro::Task<std::vector<TrashEntryDto>> listTrash();
// Deletes the photo for good. Error: the engine's message.
// `scannedSizeBytes` is the photo's size as the scan saw it: the engine deletes only that file.
QCoro::Task<> permanentlyDeleteOffDrivePhoto(const QString& path, std::int64_t scannedSizeBytes);
// Regroups photos of an earlier scan of `roots` with `options`.
QCoro::Task<RegroupResultDto> reclusterPhotos(const std::vector<std::int64_t>& photoIds,
                                              const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options);
// Purges trash entries (stored copies and index rows).
QCoro::Task<> removeTrashEntries(const QStringList& entryIds);
// Forgets every stored "keep"; answers how many.
QCoro::Task<std::int64_t> resetKeptPhotos();
// Puts a trashed file back.
QCoro::Task<TrashRestoreOutcome> restoreFromTrash(const QString& entryId);
// Scans the roots; returns at once, the engine starts right away.
ScanEventStream scanLibrary(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options);
// Stores "keep" or "delete" for the photo, or clears it when absent.
QCoro::Task<> setDecision(std::int64_t photoId, const std::optional<QString>& decision);
// Whether the operating system's trash takes the file. Blocks the calling
// (UI) thread until the engine answers.
bool systemTrashAvailable(const QString& path);
// Moves the photo to a trash. Error: the engine's message.
// `scannedSizeBytes` is the photo's size as the scan saw it: the engine trashes only that file.
QCoro::Task<TrashedPhotoDto> trashPhoto(const QString& path, std::int64_t scannedSizeBytes, bool preferSystemTrash);

}  // namespace zandel
