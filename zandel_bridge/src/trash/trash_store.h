// The engine's trash: moves photos to the system trash or into the
// application's own trash in the engine's data folder, keeps the index of
// both, and lists, restores and purges entries.
//
// Whatever fails and wherever the process dies, a photo is at its place, in
// the system trash, or in the application's trash with an index row. A move
// into the application's trash is announced by a pending row first; opening
// the store finishes or undoes any move that a crash interrupted.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "trash/fallible.h"
#include "trash/system_trash.h"
#include "trash/trash_entry.h"
#include "trash/trash_index.h"
#include "trash/trash_step.h"

namespace zandel::engine::trash {

struct TrashedPhoto {
  std::string entryId;
  bool systemTrash = false;
  // Why the system trash refused the photo when it went to the application's trash instead.
  std::optional<std::string> warning;
};

// Positions as on the wire.
enum class RestoreOutcome { restored = 0, gone = 1, driveNotConnected = 2 };

struct Restored {
  RestoreOutcome outcome = RestoreOutcome::gone;
  std::string restoredPath;  // where the photo is now, for `restored`
};

class TrashStore {
 public:
  // Opens the trash under `dataFolder`/trash, creating it when missing.
  // `systemTrash` may be null where there is none.
  static Fallible<std::unique_ptr<TrashStore>> open(const std::filesystem::path& dataFolder,
                                                    std::unique_ptr<SystemTrash> systemTrash);
  // The operating system's trash of this platform.
  static std::unique_ptr<SystemTrash> platformSystemTrash();

  TrashStore(const TrashStore&) = delete;
  TrashStore& operator=(const TrashStore&) = delete;

  // Whether the system trash takes the file at `path`; never fails.
  bool systemTrashAvailable(const std::string& path);

  Fallible<TrashedPhoto> trashPhoto(const std::string& path, const std::optional<std::string>& thumbnailPath,
                                    bool preferSystemTrash);
  Fallible<std::vector<TrashEntry>> listTrash();
  // Deletes the application-trash copies and drops the rows; system-trash
  // photos stay where they are. Unknown ids are ignored. A copy that cannot
  // be deleted keeps its row and is named in the failure, after every other
  // id has been handled.
  Fallible<Done> removeTrashEntries(const std::vector<std::string>& entryIds);
  Fallible<Restored> restoreFromTrash(const std::string& entryId);
  Fallible<Done> permanentlyDeleteOffDrivePhoto(const std::string& path);

  // Called between the steps of a move into the application's trash (tests).
  void setStepHook(TrashStepHook hook);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  TrashStore(std::filesystem::path folder, std::unique_ptr<TrashIndex> index, std::unique_ptr<SystemTrash> systemTrash);

  void recover();
  void step(TrashStep reached) const;
  std::string freshEntryId();
  std::optional<std::string> keepThumbnail(const std::string& entryId, const std::optional<std::string>& thumbnail);
  void discardStoredFiles(const TrashEntry& entry);
  Fallible<TrashedPhoto> moveToAppTrash(const std::filesystem::path& source, TrashEntry entry,
                                        std::optional<std::string> warning);
  Fallible<std::filesystem::path> putBack(const std::filesystem::path& stored, const std::filesystem::path& original,
                                          const std::string& entryId, bool& copied);

  std::filesystem::path folder_;
  std::unique_ptr<TrashIndex> index_;
  std::unique_ptr<SystemTrash> systemTrash_;
  std::mutex operationMutex_;  // one trash, remove or restore at a time; listing never waits for it
  TrashStepHook hook_;
};

}  // namespace zandel::engine::trash
