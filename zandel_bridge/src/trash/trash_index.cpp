/*
 * Keeps the trash entries as rows of one SQLite table and turns them back into TrashEntry values.
 * Opening runs first: it prepares or upgrades the schema, and a damaged file is moved aside,
 * searched for readable rows and replaced by a fresh index. After that, updates of a row pass
 * through one shared routine and reads through another, while inserting and deleting have their
 * own statements. Each of these holds the mutex from preparing its statement to reading the error
 * text, because the connection and its last error are shared between threads.
 */
#include "trash/trash_index.h"

#include <sqlite3.h>

#include "store/database_damage.h"
#include "trash/file_ops.h"

namespace zandel::engine::trash {
namespace {

// Finalizes a statement on every way out of a function. In the methods below it is declared after
// the lock, so it is destroyed first and the statement is finalized while the mutex is still held.
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The text is that of the connection's latest failed call, so this has to run before anything else
// uses the connection.
std::string failure(sqlite3* db, const char* what) { return std::string(what) + ": " + sqlite3_errmsg(db); }

// seq is SQLite's row id: inserts leave it out and get one above the highest present, so ordering
// by it gives the order of insertion. entry_id is UNIQUE, so a second row with the same id is
// refused.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS trash_entries (
  seq INTEGER PRIMARY KEY,
  entry_id TEXT NOT NULL UNIQUE,
  original_path TEXT NOT NULL,
  trash_path TEXT NOT NULL,
  trashed_at INTEGER NOT NULL,
  thumbnail_path TEXT,
  system_trash INTEGER NOT NULL,
  info_path TEXT NOT NULL,
  original_volume TEXT NOT NULL,
  state INTEGER NOT NULL,
  size INTEGER NOT NULL DEFAULT -1,
  modified_ns INTEGER NOT NULL DEFAULT 0,
  restore_target TEXT NOT NULL DEFAULT ''
);
)sql";

// Version 1 had neither the photo's size and time nor the restore target.
constexpr const char* kUpgradeFrom1 = R"sql(
ALTER TABLE trash_entries ADD COLUMN size INTEGER NOT NULL DEFAULT -1;
ALTER TABLE trash_entries ADD COLUMN modified_ns INTEGER NOT NULL DEFAULT 0;
ALTER TABLE trash_entries ADD COLUMN restore_target TEXT NOT NULL DEFAULT '';
)sql";

// Raising this needs a matching upgrade step in openFile, which tells only version 1 apart from a
// new file.
constexpr int kSchemaVersion = 2;

// The order is a contract: entryOf reads these columns by position from 0, and add binds them from
// 1. The state, for example, is column 8 when read and ?9 when written.
constexpr const char* kColumns =
    "entry_id, original_path, trash_path, trashed_at, thumbnail_path, system_trash, info_path, original_volume, "
    "state, size, modified_ns, restore_target";

// The text is fetched before its length, since the fetch may convert the value and change its byte
// count. NULL comes back as an empty string.
std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// One row read with kColumns.
TrashEntry entryOf(sqlite3_stmt* row) {
  TrashEntry entry;
  entry.entryId = columnText(row, 0);
  entry.originalPath = columnText(row, 1);
  entry.trashPath = columnText(row, 2);
  entry.trashedAt = sqlite3_column_int64(row, 3);
  // NULL means no thumbnail and must stay distinct from an empty path, which columnText alone
  // would blur.
  if (sqlite3_column_type(row, 4) != SQLITE_NULL) entry.thumbnailPath = columnText(row, 4);
  entry.systemTrash = sqlite3_column_int(row, 5) != 0;
  entry.infoPath = columnText(row, 6);
  entry.originalVolume = columnText(row, 7);
  // A number outside 0 to 3 is not cast to the enum: a 7, for instance, is read as stored.
  const int state = sqlite3_column_int(row, 8);
  entry.state = state >= 0 && state <= 3 ? static_cast<EntryState>(state) : EntryState::stored;
  entry.sizeBytes = sqlite3_column_int64(row, 9);
  entry.modifiedNs = sqlite3_column_int64(row, 10);
  entry.restoreTarget = columnText(row, 11);
  return entry;
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so the string may go before the statement runs.
// An empty string is bound as empty text, not NULL, as the NOT NULL columns need.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

void TrashIndex::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

TrashIndex::TrashIndex(sqlite3* db) : db_(db) {}

TrashIndex::~TrashIndex() = default;

Fallible<std::unique_ptr<TrashIndex>> TrashIndex::openFile(const fs::path& file, bool& damaged) {
  using Result = Fallible<std::unique_ptr<TrashIndex>>;
  // Cleared on entry because open() passes the same flag to both of its attempts.
  damaged = false;
  sqlite3* raw = nullptr;
  // Never through a link in the index's place: the database would be written wherever it leads.
  const int opened = sqlite3_open_v2(
      utf8Of(file).c_str(), &raw,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  // Owned before the result is checked: SQLite usually hands out a connection even when opening
  // fails, and it must still be closed. The error text is built before that happens.
  std::unique_ptr<TrashIndex> index(new TrashIndex(raw));
  if (opened != SQLITE_OK) {
    damaged = isDamageCode(opened) || isDamageCode(sqlite3_extended_errcode(raw));
    return Result::failure(failure(raw, "cannot open the trash index"));
  }
  // Set before the first statement, so that one too waits up to five seconds for another
  // connection's lock instead of failing at once.
  sqlite3_busy_timeout(raw, 5000);
  // Gives nothing on success and the error text otherwise. The message belongs to SQLite, so it is
  // copied before being freed.
  auto run = [raw, &damaged](const std::string& sql) -> std::optional<std::string> {
    char* message = nullptr;
    const int result = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &message);
    if (result == SQLITE_OK) return std::nullopt;
    damaged = damaged || isDamageCode(result);
    std::string text = "cannot prepare the trash index: " + std::string(message ? message : "unknown error");
    sqlite3_free(message);
    return text;
  };
  // A commit is not forced to the disk: the records beside the copies find again what a power cut takes of the
  // last ones (trash_recovery.h), and the index itself stays whole.
  if (auto failed = run("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;")) return Result::failure(*failed);
  if (auto damage = damageOf(raw)) {
    damaged = true;
    return Result::failure("the trash index is damaged: " + *damage);
  }
  // A new file reports 0 and gets the whole schema, 1 gets the added columns, 2 is left alone, and
  // 3 or more is refused with `damaged` still false, so open() does not move the file.
  int version = 0;
  {
    sqlite3_stmt* query = nullptr;
    const int prepared = sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &query, nullptr);
    if (prepared != SQLITE_OK) {
      damaged = isDamageCode(prepared);
      return Result::failure(failure(raw, "cannot read the trash index"));
    }
    Statement statement(query);
    if (sqlite3_step(query) == SQLITE_ROW) version = sqlite3_column_int(query, 0);
  }
  if (version > kSchemaVersion) return Result::failure("the trash index was written by a newer Zandel");
  // Schema and version number change in one transaction: a crash cannot leave the new columns
  // under version 1, where the next opening would try to add them again and fail.
  std::string upgrade = "BEGIN IMMEDIATE;";
  upgrade += version == 1 ? kUpgradeFrom1 : kSchema;
  upgrade += "PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
  if (version < kSchemaVersion) {
    // Execution stops at the first failing statement, so COMMIT was not reached and the
    // transaction may still be open.
    if (auto failed = run(upgrade)) {
      // Closing the connection, which follows, rolls back whatever this cannot.
      (void)run("ROLLBACK");
      return Result::failure(*failed);
    }
  }
  return Result(std::move(index));
}

Fallible<TrashIndex::Opened> TrashIndex::open(const fs::path& file) {
  using Result = Fallible<Opened>;
  bool damaged = false;
  auto first = openFile(file, damaged);
  if (first.ok()) return Opened{std::move(first).value(), std::nullopt};
  // Failures without damage, such as a lock held too long or a newer version, leave the file where
  // it is.
  if (!damaged) return Result::failure(first.error());
  // Never rebuilt in place: the damaged file goes aside, and what it still says helps find the photos' places.
  auto kept = keepAside(file);
  // The failed attempt has already closed its connection, so the file is not moved from under it.
  if (!kept.ok()) return Result::failure(first.error() + "; " + kept.error());
  KeptAsideIndex aside{kept.value(), first.error(), {}};
  {
    SalvageCopy salvage(aside.keptAs);
    const std::string sql = std::string("SELECT ") + kColumns + " FROM trash_entries ORDER BY seq";
    salvage.readRows(sql.c_str(), [&aside](sqlite3_stmt* row) { aside.readableRows.push_back(entryOf(row)); });
  }
  // One retry only: if the new file fails as well, the error is returned, whatever the flag says.
  auto fresh = openFile(file, damaged);
  if (!fresh.ok()) return Result::failure(fresh.error());
  return Opened{std::move(fresh).value(), std::move(aside)};
}

// A duplicate id fails at the step and leaves the existing row untouched.
Fallible<Done> TrashIndex::add(const TrashEntry& entry) {
  std::lock_guard lock(mutex_);
  sqlite3* db = db_.get();
  sqlite3_stmt* raw = nullptr;
  const std::string sql = std::string("INSERT INTO trash_entries (") + kColumns +
                          ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    return Fallible<Done>::failure(failure(db, "cannot write the trash index"));
  }
  Statement statement(raw);
  bindText(raw, 1, entry.entryId);
  bindText(raw, 2, entry.originalPath);
  bindText(raw, 3, entry.trashPath);
  sqlite3_bind_int64(raw, 4, entry.trashedAt);
  if (entry.thumbnailPath) {
    bindText(raw, 5, *entry.thumbnailPath);
  } else {
    sqlite3_bind_null(raw, 5);
  }
  sqlite3_bind_int(raw, 6, entry.systemTrash ? 1 : 0);
  bindText(raw, 7, entry.infoPath);
  bindText(raw, 8, entry.originalVolume);
  sqlite3_bind_int(raw, 9, static_cast<int>(entry.state));
  sqlite3_bind_int64(raw, 10, entry.sizeBytes);
  sqlite3_bind_int64(raw, 11, entry.modifiedNs);
  bindText(raw, 12, entry.restoreTarget);
  if (sqlite3_step(raw) != SQLITE_DONE) return Fallible<Done>::failure(failure(db, "cannot write the trash index"));
  return Done{};
}

// The parameter places are fixed for all callers: ?1 the id, ?2 the state, ?3 `first`, ?4
// `second`. A null pointer or a negative state leaves its place unbound, so the SQL must not
// mention it.
Fallible<Done> TrashIndex::change(const char* sql, const std::string& entryId, const std::string* first,
                                  const std::string* second, int state) {
  // The mutex is not recursive: callers must not hold it already.
  std::lock_guard lock(mutex_);
  sqlite3* db = db_.get();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
    return Fallible<Done>::failure(failure(db, "cannot write the trash index"));
  }
  Statement statement(raw);
  bindText(raw, 1, entryId);
  if (state >= 0) sqlite3_bind_int(raw, 2, state);
  if (first) bindText(raw, 3, *first);
  if (second) bindText(raw, 4, *second);
  if (sqlite3_step(raw) != SQLITE_DONE) return Fallible<Done>::failure(failure(db, "cannot write the trash index"));
  // SQLite counts matched rows even when their values stay the same, so repeating a change
  // succeeds. Zero means the WHERE clause matched nothing.
  if (sqlite3_changes(db) != 1) return Fallible<Done>::failure("the trash index has no entry " + entryId);
  return Done{};
}

Fallible<Done> TrashIndex::markStored(const std::string& entryId) { return setState(entryId, EntryState::stored); }

// Also clears the restore target, so a row that leaves a restore does not carry its old
// destination along.
Fallible<Done> TrashIndex::setState(const std::string& entryId, EntryState state) {
  return change("UPDATE trash_entries SET state = ?2, restore_target = '' WHERE entry_id = ?1", entryId, nullptr,
                nullptr, static_cast<int>(state));
}

// Here ?2 is a condition, not a new value: a row that is no longer pending is left unchanged and
// the call fails.
Fallible<Done> TrashIndex::setTrashPaths(const std::string& entryId, const std::string& trashPath,
                                         const std::string& infoPath) {
  return change("UPDATE trash_entries SET trash_path = ?3, info_path = ?4 WHERE entry_id = ?1 AND state = ?2", entryId,
                &trashPath, &infoPath, static_cast<int>(EntryState::pending));
}

// State and target are written by one statement, so a crash cannot leave the new state without its
// destination.
Fallible<Done> TrashIndex::markRestoring(const std::string& entryId, const std::string& target) {
  return change("UPDATE trash_entries SET state = ?2, restore_target = ?3 WHERE entry_id = ?1", entryId, &target,
                nullptr, static_cast<int>(EntryState::restoring));
}

// The row keeps its seq, and so its place in the lists, as well as its state. Passing the same id
// twice changes only the path; an id another row holds makes the update fail.
Fallible<Done> TrashIndex::moveEntry(const std::string& entryId, const std::string& newId,
                                     const std::string& trashPath) {
  return change("UPDATE trash_entries SET entry_id = ?3, trash_path = ?4 WHERE entry_id = ?1", entryId, &newId,
                &trashPath, -1);
}

// Unlike change, it does not count rows: removing an unknown id succeeds, so a removal can be
// repeated.
Fallible<Done> TrashIndex::remove(const std::string& entryId) {
  std::lock_guard lock(mutex_);
  sqlite3* db = db_.get();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "DELETE FROM trash_entries WHERE entry_id = ?1", -1, &raw, nullptr) != SQLITE_OK) {
    return Fallible<Done>::failure(failure(db, "cannot write the trash index"));
  }
  Statement statement(raw);
  bindText(raw, 1, entryId);
  if (sqlite3_step(raw) != SQLITE_DONE) return Fallible<Done>::failure(failure(db, "cannot write the trash index"));
  return Done{};
}

// `where` is pasted into the SQL and must be fixed text; a variable id goes through ?1. A failure
// midway discards the rows read so far, so callers never take a partial list for the whole.
Fallible<std::vector<TrashEntry>> TrashIndex::select(const char* where, const std::string* entryId) {
  using Result = Fallible<std::vector<TrashEntry>>;
  std::lock_guard lock(mutex_);
  sqlite3* db = db_.get();
  sqlite3_stmt* raw = nullptr;
  const std::string sql = std::string("SELECT ") + kColumns + " FROM trash_entries WHERE " + where + " ORDER BY seq";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    return Result::failure(failure(db, "cannot read the trash index"));
  }
  Statement statement(raw);
  if (entryId) bindText(raw, 1, *entryId);
  std::vector<TrashEntry> entries;
  for (;;) {
    const int step = sqlite3_step(raw);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) return Result::failure(failure(db, "cannot read the trash index"));
    entries.push_back(entryOf(raw));
  }
  return entries;
}

// The queries spell the stored state as 1 while writes cast EntryState, so the enum's numbers must
// not shift.
Fallible<std::vector<TrashEntry>> TrashIndex::listStored() { return select("state = 1", nullptr); }

Fallible<std::vector<TrashEntry>> TrashIndex::listUnfinished() { return select("state <> 1", nullptr); }

Fallible<std::vector<TrashEntry>> TrashIndex::listAll() { return select("1", nullptr); }

// An unknown id and one in another state both give an empty optional; only a failed read is an
// error.
Fallible<std::optional<TrashEntry>> TrashIndex::findStored(const std::string& entryId) {
  auto found = select("state = 1 AND entry_id = ?1", &entryId);
  if (!found.ok()) return Fallible<std::optional<TrashEntry>>::failure(found.error());
  if (found.value().empty()) return std::optional<TrashEntry>();
  return std::optional<TrashEntry>(std::move(found.value().front()));
}

// Looks at rows in every state, so an id still pending or being purged counts as taken.
Fallible<bool> TrashIndex::contains(const std::string& entryId) {
  auto found = select("entry_id = ?1", &entryId);
  if (!found.ok()) return Fallible<bool>::failure(found.error());
  return !found.value().empty();
}

}  // namespace zandel::engine::trash
