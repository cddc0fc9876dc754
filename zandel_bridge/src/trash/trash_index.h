// The trash index: one SQLite row per trash entry, each change its own
// transaction, so a crash never leaves a half-written index. A power cut may
// take the last changes (they are not forced to the disk one by one): the
// next opening finds every photo again from the records beside the copies,
// at worst listing again one whose purge it took. Safe to use from several
// threads.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "trash/fallible.h"
#include "trash/trash_entry.h"

struct sqlite3;

namespace zandel::engine::trash {

// A damaged index file kept aside in place of being read or replaced.
struct KeptAsideIndex {
  std::filesystem::path keptAs;
  std::string reason;
  // The rows that could still be read from it, in their order.
  std::vector<TrashEntry> readableRows;
};

class TrashIndex {
 public:
  struct Opened {
    std::unique_ptr<TrashIndex> index;
    std::optional<KeptAsideIndex> keptAside;
  };

  // Opens the index, creating it when missing. A file that is no database or
  // is malformed is kept aside as "<file>.bad" and a new index takes its
  // place; a file that cannot be reached now (no rights, written by a newer
  // version) fails.
  static Fallible<Opened> open(const std::filesystem::path& file);
  ~TrashIndex();
  TrashIndex(const TrashIndex&) = delete;
  TrashIndex& operator=(const TrashIndex&) = delete;

  // A new row in `entry.state` (pending for a move in).
  Fallible<Done> add(const TrashEntry& entry);
  Fallible<Done> markStored(const std::string& entryId);
  Fallible<Done> setState(const std::string& entryId, EntryState state);
  // Records where the system trash put the photo, before it moves.
  Fallible<Done> setTrashPaths(const std::string& entryId, const std::string& trashPath, const std::string& infoPath);
  // Announces a restore to `target` (stored -> restoring, or a new target of a restoring row).
  Fallible<Done> markRestoring(const std::string& entryId, const std::string& target);
  Fallible<Done> remove(const std::string& entryId);
  // Gives an entry another id and the path of its copy (a folder or a copy renamed to a name the wire can carry).
  Fallible<Done> moveEntry(const std::string& entryId, const std::string& newId, const std::string& trashPath);

  // Stored entries in the order they were trashed.
  Fallible<std::vector<TrashEntry>> listStored();
  // Rows whose step a crash may have interrupted (every state but stored).
  Fallible<std::vector<TrashEntry>> listUnfinished();
  Fallible<std::vector<TrashEntry>> listAll();
  // A stored entry; none when unknown or still pending.
  Fallible<std::optional<TrashEntry>> findStored(const std::string& entryId);
  Fallible<bool> contains(const std::string& entryId);

 private:
  explicit TrashIndex(sqlite3* db);
  static Fallible<std::unique_ptr<TrashIndex>> openFile(const std::filesystem::path& file, bool& damaged);
  Fallible<Done> change(const char* sql, const std::string& entryId, const std::string* first,
                        const std::string* second, int state);
  Fallible<std::vector<TrashEntry>> select(const char* sql, const std::string* entryId);

  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  std::mutex mutex_;
  std::unique_ptr<sqlite3, CloseDatabase> db_;
};

}  // namespace zandel::engine::trash
