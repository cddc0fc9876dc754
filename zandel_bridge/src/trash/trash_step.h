// The points between the steps of every change the trash makes to files.
// Tests stop a process at one of them to prove that a crash there loses
// nothing.
#pragma once

#include <functional>

namespace zandel::engine::trash {

enum class TrashStep {
  // A move into the application's trash.
  pendingRowWritten,   // the index knows the move is under way; nothing touched yet
  entryRecordWritten,  // the entry's record lies in its folder; the photo not touched yet
  copyFlushed,         // the temporary copy is on disk (other volume only)
  copyVerified,        // the temporary copy matches the original byte for byte
  copyInPlace,         // the copy (or, on one volume, the photo itself) is at its trash path
  rowCommitted,        // the entry is listed; the original is not deleted yet (also: system trash done)
  originalDeleted,     // done
  // A move into the system trash.
  systemTrashPlanned,   // a pending row names the photo; nothing touched yet
  systemTrashReserved,  // the place the system trash chose is in the row; its record may follow
  systemTrashMoved,     // the photo is in the system trash; the row is still pending
  // A restore.
  restoreAnnounced,      // the row says where the photo goes; nothing touched yet
  restoreCopyVerified,   // a verified copy waits beside the target (other volume only)
  restorePlaced,         // the photo is at its place; the row and the trash's copy or record remain
  restoreRecordRemoved,  // the system trash's record is gone (system trash only)
  restoreCopyRemoved,    // the spare copy (other volume) and the entry's record are gone; the row remains
  // Deleting an entry for good.
  purgeAnnounced,    // the row says the entry is being purged; nothing deleted yet
  purgeCopyDeleted,  // the copy is gone; the row remains
};

using TrashStepHook = std::function<void(TrashStep)>;

}  // namespace zandel::engine::trash
