// The function numbers of the engine calls; what each takes and answers is
// declared in its header under wire/calls/. Numbers 2, 3, 5, 6, 7, 11, 12, 13,
// 14 and 18 are unused.
#pragma once

#include <cstdint>

namespace zandel {

enum class EngineFunction : std::int32_t {
  countKeptPhotos = 1,
  extractRawPreviewBytes = 4,
  listTrash = 8,
  permanentlyDeleteOffDrivePhoto = 9,
  reclusterPhotos = 10,
  removeTrashEntries = 15,
  resetKeptPhotos = 16,
  restoreFromTrash = 17,
  scanLibrary = 19,
  setDecision = 20,
  systemTrashAvailable = 21,
  trashPhoto = 22,
};

}  // namespace zandel
