// The count and size of the application's own trash, for the badge of the
// trash button.
#pragma once

#include <QtGlobal>

namespace zandel {

struct TrashSummary {
  int count = 0;
  qint64 bytes = 0;

  friend bool operator==(const TrashSummary&, const TrashSummary&) = default;
};

}  // namespace zandel
