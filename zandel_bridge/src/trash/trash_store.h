// The engine's trash: moves photos to the system trash or into the
// application's own trash in the engine's data folder, keeps the index of
// both, and lists, restores and purges entries.
//
// Whatever fails and wherever the process dies, a photo is at its place, in
// the system trash, or in the application's trash with its record. Every
// step that changes files (a move in, a restore, a purge) is announced in its
// row first; beside every entry lies a record of it (entry_record.h), so a
// lost, damaged or older index loses no photo. Opening the store runs its
// recovery (trash_recovery.h), which finishes or undoes whatever a crash
// interrupted and lists again what the index lost. Only one process at a time
// opens a data folder: the store holds its lock while it is open.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_folder_lock.h"
#include "photo/content_hash.h"
#include "trash/fallible.h"
#include "trash/file_ops.h"
#include "trash/system_trash.h"
#include "trash/trash_entry.h"
#include "trash/trash_folder.h"
#include "trash/trash_index.h"
#include "trash/trash_step.h"
#include "wire/changed_since_scan.h"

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

// What the scan saw of a photo that is to be trashed or deleted for good; a
// file that no longer matches is another file and is refused.
struct ScannedFile {
  std::optional<std::int64_t> sizeBytes;
  std::optional<std::int64_t> modifiedNs;
  // The bytes the scan hashed; a permanent delete compares them too.
  std::optional<ContentHash> contentHash;

  // Whether `stamp`, the file now, agrees with every fact known (none known: it agrees).
  bool matches(const std::optional<FileStamp>& stamp) const {
    return stamp && (!sizeBytes || *sizeBytes == stamp->sizeBytes) && (!modifiedNs || *modifiedNs == stamp->modifiedNs);
  }
};

// The end of the refusal of a photo that is no longer the file the scan saw.
inline constexpr std::string_view kChangedSinceScan = kChangedSinceScanRefusal;

class TrashStore {
 public:
  // Opens the trash under `dataFolder`/trash, creating it when missing, and
  // holds the data folder's lock until the store closes. Fails when another
  // process holds it, or when this process has the trash open already.
  // `systemTrash` may be null where there is none.
  static Fallible<std::unique_ptr<TrashStore>> open(const std::filesystem::path& dataFolder,
                                                    std::unique_ptr<SystemTrash> systemTrash);
  // The operating system's trash of this platform.
  static std::unique_ptr<SystemTrash> platformSystemTrash();

  ~TrashStore();
  TrashStore(const TrashStore&) = delete;
  TrashStore& operator=(const TrashStore&) = delete;

  // Whether the system trash takes the file at `path`; never fails.
  bool systemTrashAvailable(const std::string& path);

  // Refuses a photo with a link on its way, and one that no longer matches `scanned`.
  Fallible<TrashedPhoto> trashPhoto(const std::string& path, const std::optional<std::string>& thumbnailPath,
                                    bool preferSystemTrash, const ScannedFile& scanned = {});
  Fallible<std::vector<TrashEntry>> listTrash();
  // Deletes the application-trash copies and drops the rows; system-trash
  // photos stay where they are. Unknown ids are ignored. A copy that cannot
  // be deleted keeps its row and is named in the failure, after every other
  // id has been handled.
  Fallible<Done> removeTrashEntries(const std::vector<std::string>& entryIds);
  Fallible<Restored> restoreFromTrash(const std::string& entryId);
  // Deletes the file at `path` for good, only while it is the plain file the
  // scan saw: its size or time (at least one must be known) and its bytes.
  Fallible<Done> permanentlyDeleteOffDrivePhoto(const std::string& path, const ScannedFile& scanned);

  // Called between the steps of every change to files (tests).
  void setStepHook(TrashStepHook hook);

  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TrashStore(std::filesystem::path folder, std::shared_ptr<DataFolderLock> lock, std::unique_ptr<TrashIndex> index,
             std::unique_ptr<SystemTrash> systemTrash);

  Fallible<TrashedPhoto> moveToSystemTrash(const std::filesystem::path& source, TrashEntry& entry);
  void step(TrashStep reached) const;
  std::optional<std::string> keepThumbnail(const std::string& entryId, const std::optional<std::string>& thumbnail);
  Fallible<TrashedPhoto> moveToAppTrash(const std::filesystem::path& source, TrashEntry entry,
                                        std::optional<std::string> warning);
  Fallible<std::filesystem::path> putBack(const std::filesystem::path& stored, const std::filesystem::path& original,
                                          const std::string& entryId, bool& copied);

  TrashFolder folder_;
  std::shared_ptr<DataFolderLock> lock_;
  std::unique_ptr<TrashIndex> index_;
  std::unique_ptr<SystemTrash> systemTrash_;
  std::mutex operationMutex_;  // one trash, remove or restore at a time; listing never waits for it
  TrashStepHook hook_;
};

}  // namespace zandel::engine::trash
