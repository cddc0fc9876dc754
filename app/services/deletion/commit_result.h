// What a commit gives back: the photos that left their place, in the order
// they were committed, and those left in place because their file changed
// since the scan. A held commit gives none.
#pragma once

#include <QList>

#include "services/deletion/committed_delete.h"
#include "wire/photo_dto.h"

namespace zandel {

struct CommitResult {
  CommittedDeletes committedEntries;
  // Refused by the engine as no longer the file the scan saw; still queued.
  QList<PhotoDto> changedSinceScan;

  int committed() const { return static_cast<int>(committedEntries.size()); }
};

}  // namespace zandel
