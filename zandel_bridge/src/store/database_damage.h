// SQLite files that can no longer be read as databases ("file is not a
// database", "database disk image is malformed"): such a file is kept aside
// under a free ".bad" name with its journal, for a supporter to look at, and
// whatever can still be read is read from a copy of it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "trash/fallible.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zandel::engine {

// Whether an SQLite result (a primary or an extended code) says the file
// itself is damaged, rather than unreachable for now (busy, no rights, disk
// full). A link in the file's place, which is never opened, counts as damage:
// it is kept aside like a damaged file.
bool isDamageCode(int code);

// Why the open database is damaged, or nothing when SQLite's quick check
// finds it sound.
std::optional<std::string> damageOf(sqlite3* db);

// Moves `file` to the first free "<file>.bad", "<file>.bad.2", ..., its
// write-ahead log beside it as "<bad>-wal", and drops its shared-memory
// file. Returns where the file went.
trash::Fallible<std::filesystem::path> keepAside(const std::filesystem::path& file);

// A read-only copy of a kept-aside database, made readable where SQLite
// allows (a file cut short is read up to its cut); removed when done.
class SalvageCopy {
 public:
  explicit SalvageCopy(const std::filesystem::path& keptAside);
  ~SalvageCopy();
  SalvageCopy(const SalvageCopy&) = delete;
  SalvageCopy& operator=(const SalvageCopy&) = delete;

  // Calls `row` for each row of `sql` until the end or the first row that
  // cannot be read; returns how many rows it was called for.
  std::size_t readRows(const char* sql, const std::function<void(sqlite3_stmt*)>& row);

 private:
  std::filesystem::path copy_;
  sqlite3* db_ = nullptr;
};

}  // namespace zandel::engine
