// The trash index: one SQLite row per trash entry, each change its own
// transaction, so a crash never leaves a half-written index. Safe to use from
// several threads.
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

class TrashIndex {
 public:
  static Fallible<std::unique_ptr<TrashIndex>> open(const std::filesystem::path& file);
  ~TrashIndex();
  TrashIndex(const TrashIndex&) = delete;
  TrashIndex& operator=(const TrashIndex&) = delete;

  // A pending row announces a move into the application's trash before any
  // file is touched; it is not listed until it is marked stored.
  Fallible<Done> addPending(const TrashEntry& entry);
  Fallible<Done> addStored(const TrashEntry& entry);
  Fallible<Done> markStored(const std::string& entryId);
  Fallible<Done> remove(const std::string& entryId);

  // Stored entries in the order they were trashed.
  Fallible<std::vector<TrashEntry>> listStored();
  Fallible<std::vector<TrashEntry>> listPending();
  // A stored entry; none when unknown or still pending.
  Fallible<std::optional<TrashEntry>> findStored(const std::string& entryId);
  Fallible<bool> contains(const std::string& entryId);

 private:
  explicit TrashIndex(sqlite3* db);
  Fallible<Done> insert(const TrashEntry& entry, int state);
  Fallible<std::vector<TrashEntry>> select(const char* sql, const std::string* entryId);

  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  std::mutex mutex_;
  std::unique_ptr<sqlite3, CloseDatabase> db_;
};

}  // namespace zandel::engine::trash
