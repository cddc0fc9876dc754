// The points between the steps of moving a photo into the application's trash.
// Tests stop a process at one of them to prove that a crash there loses nothing.
#pragma once

#include <functional>

namespace zandel::engine::trash {

enum class TrashStep {
  pendingRowWritten,  // the index knows the move is under way; nothing touched yet
  copyFlushed,        // the temporary copy is on disk (other volume only)
  copyVerified,       // the temporary copy matches the original byte for byte
  copyInPlace,        // the copy (or, on one volume, the photo itself) is at its trash path
  rowCommitted,       // the entry is listed; the original is not deleted yet
  originalDeleted,    // done
};

using TrashStepHook = std::function<void(TrashStep)>;

}  // namespace zandel::engine::trash
