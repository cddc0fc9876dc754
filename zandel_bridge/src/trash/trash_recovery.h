// What opening the trash does before anything else, under the data folder's
// lock (so every unfinished row is a step a crash interrupted, never one in
// flight elsewhere):
//
// - finishes or undoes every interrupted step a row announces;
// - lists again what lies in the trash without a row (from its record, or
//   under its name), and photos of the system trash that a record or a
//   damaged index still knows of;
// - drops rows whose photos are gone, and gives every entry a record and
//   names the wire can carry;
// - deletes only provable spares: a temporary or copy whose every byte the
//   photo at its place holds, and records and thumbnails of gone entries.
//
// A record or a row is read, never obeyed blindly: what lies behind a link
// is neither finished, undone nor dropped; a system-trash place that is not
// one of the system trash's own is believed nowhere; a place that is no plain
// absolute path is no place. Everything it does on its own is reported
// (EngineEvents).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "trash/system_trash.h"
#include "trash/trash_entry.h"
#include "trash/trash_folder.h"
#include "trash/trash_index.h"

namespace zandel::engine::trash {

class TrashRecovery {
 public:
  // `systemTrash` may be null where there is none.
  TrashRecovery(const TrashFolder& folder, TrashIndex& index, SystemTrash* systemTrash)
      : folder_(folder), index_(index), systemTrash_(systemTrash) {}

  // `keptAside`: the damaged index the opening put aside, whose readable rows help find the photos' places.
  void run(const std::optional<KeptAsideIndex>& keptAside);

 private:
  void recoverMoveIn(const TrashEntry& entry);
  void recoverSystemMove(const TrashEntry& entry);
  void recoverRestore(const TrashEntry& entry);
  void settleTemporaries(const std::vector<TrashEntry>& rows, const std::vector<TrashEntry>& hints);
  void adoptOrSweepFolders(const std::vector<TrashEntry>& hints);
  void adoptCopy(const std::string& entryId, fs::path copy, std::optional<TrashEntry> known);
  void adoptSystemPhoto(const std::string& entryId, TrashEntry known);
  void dropRowsWithoutPhoto(const std::set<std::string>& behindLinks);
  std::optional<fs::path> onlyCopyIn(const fs::path& folder) const;
  void writeMissingRecords(const std::set<std::string>& behindLinks);
  void giveReadableNames(const std::set<std::string>& behindLinks);
  void sweepThumbnails();
  void forgetEntry(const TrashEntry& entry, const std::string& why);

  const TrashFolder& folder_;
  TrashIndex& index_;
  SystemTrash* systemTrash_;
};

}  // namespace zandel::engine::trash
