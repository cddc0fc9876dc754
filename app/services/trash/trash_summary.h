// The count and size of the application's own trash, for the badge of the
// trash button.
#pragma once

#include <QtGlobal>

#include <vector>

#include "wire/trash_entry_dto.h"

namespace zandel {

struct TrashSummary {
  int count = 0;
  qint64 bytes = 0;

  // Counts the entries of the application's own trash (not those in the
  // Recycle Bin); their size is read from their stored files, one that cannot
  // be read counting 0.
  static TrashSummary from(const std::vector<TrashEntryDto>& entries);

  friend bool operator==(const TrashSummary&, const TrashSummary&) = default;
};

}  // namespace zandel
