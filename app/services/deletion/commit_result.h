// What a commit gives back: the photos that left their place, in the order
// they were committed. A held commit gives none.
#pragma once

#include "services/deletion/committed_delete.h"

namespace zandel {

struct CommitResult {
  CommittedDeletes committedEntries;

  int committed() const { return static_cast<int>(committedEntries.size()); }
};

}  // namespace zandel
