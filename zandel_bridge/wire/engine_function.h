// The function numbers of the engine calls. Numbers 2, 3, 5, 6, 7, 11, 12, 13,
// 14 and 18 are unused.
#pragma once

#include <cstdint>

namespace zandel {

enum class EngineFunction : std::int32_t {
  countKeptPhotos = 1,         // () -> i64
  extractRawPreviewBytes = 4,  // (path string) -> bytes; error string
  listTrash = 8,               // () -> list of TrashEntryDto
  permanentlyDeleteOffDrivePhoto =
      9,                      // (path string, optional modified-ns text, optional size i64) -> nothing; error string
  reclusterPhotos = 10,       // (i64 list, list of ScanRootDto, ScanOptionsDto) -> RegroupResultDto
  removeTrashEntries = 15,    // (list of string) -> nothing
  resetKeptPhotos = 16,       // () -> i64
  restoreFromTrash = 17,      // (entry id string) -> TrashRestoreOutcome
  scanLibrary = 19,           // (list of ScanRootDto, ScanOptionsDto, stream port string) -> stream of ScanEventDto
  setDecision = 20,           // (i64 photo id, optional string) -> nothing
  systemTrashAvailable = 21,  // synchronous: (path string) -> bool
  trashPhoto =
      22,  // (path string, optional modified-ns text, optional size i64, bool) -> TrashedPhotoDto; error string
};

}  // namespace zandel
