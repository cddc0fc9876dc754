/*
 * Keeps photo rows and decisions in a SQLite file and starts a fresh file when the existing one
 * proves damaged. Operations on an open store hold mutex_ for their whole run, prepare their own
 * statements and group related writes in a Transaction, which rolls back unless committed. lookup
 * comes first for a file: it yields the row id that saveMeasures and setDecision write to. Damage
 * met while preparing or stepping sets damageSeen and throws; the next shared() call then builds a
 * new store, whose constructor moves the file aside and has salvage copy over what is still
 * readable.
 */
#include "store/photo_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

#include "data_folder_lock.h"
#include "engine_paths.h"
#include "events/engine_events.h"
#include "store/database_damage.h"
#include "text/path_text.h"

namespace zandel::engine {

namespace {

// Ties a statement's life to its scope. Methods declare statements after the lock and the
// Transaction, so they are finalized first, before a rollback runs and before another thread can
// use the connection.
struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Set when an operation finds the file damaged: the next use of the shared store opens it again, which keeps
// the damaged file aside.
std::atomic<bool> damageSeen{false};

// Both codes are checked because the connection's extended code can tell more than the result of
// the call. The flag does not repair anything here: the current operation still fails, and the
// reopening waits for the next shared() call.
[[noreturn]] void fail(sqlite3* db, int code) {
  if (isDamageCode(code) || isDamageCode(sqlite3_extended_errcode(db))) damageSeen = true;
  throw std::runtime_error(std::string("Engine database: ") + sqlite3_errmsg(db));
}

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (const int prepared = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); prepared != SQLITE_OK) {
    // A failed prepare leaves the pointer null, and finalizing null does nothing, so the
    // connection still holds the message that fail reads next.
    sqlite3_finalize(statement);
    fail(db, prepared);
  }
  return Statement(statement);
}

// Binds text as a blob because SQLite never treats a blob and a text value as equal: a path bound
// as text would miss every row whose path was stored as a blob. Blobs also keep native path bytes
// that are not valid UTF-8. SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go
// before the statement runs.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_blob(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnBytes(sqlite3_stmt* statement, int column) {
  // The blob is fetched before its size, the order SQLite advises so that no conversion moves the
  // data in between. A NULL column and a zero-length blob both give a null pointer, hence both
  // become an empty string.
  const void* data = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// A value that is not exactly 16 bytes long counts as no hash, so the copy below cannot read past
// the column's data.
std::optional<ContentHash> columnHash(sqlite3_stmt* statement, int column) {
  const void* data = sqlite3_column_blob(statement, column);
  if (data == nullptr || sqlite3_column_bytes(statement, column) != 16) return std::nullopt;
  ContentHash hash;
  std::memcpy(hash.data(), data, 16);
  return hash;
}

SharedFeatures sharedFeatures(std::optional<PhotoFeatures> features) {
  if (!features) return nullptr;
  return std::make_shared<const PhotoFeatures>(std::move(*features));
}

// Accepts a row as well as completion, since countKept uses it for a query and reads the column
// afterwards. Other results throw, which inside a Transaction undoes the whole group.
void step(sqlite3* db, sqlite3_stmt* statement) {
  const int result = sqlite3_step(statement);
  if (result != SQLITE_DONE && result != SQLITE_ROW) fail(db, result);
}

class Transaction {
 public:
  // A transaction that did not begin must not run its writes on their own, nor roll back anyone else's.
  explicit Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock at the start. Waiting for another connection then happens
    // here, within the busy timeout, and not at the first write after some reads, where SQLite may
    // refuse the upgrade without waiting.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("Engine database: cannot begin a transaction: ") + sqlite3_errmsg(db_));
    }
  }
  ~Transaction() {
    // Also runs after a failed COMMIT, because committed_ is set only once COMMIT succeeds.
    // Without it the connection could stay inside the transaction and the next BEGIN would fail.
    if (!committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("Engine database: ") + sqlite3_errmsg(db_));
    }
    committed_ = true;
  }

 private:
  sqlite3* db_;
  bool committed_ = false;
};

}  // namespace

// Returns nothing on success and the error text on failure. Each failure path closes the
// connection first, so the constructor can call this again or throw without leaking a handle.
std::optional<std::string> PhotoStore::openFile(const std::filesystem::path& file, bool& damaged) {
  damaged = false;
#ifdef _WIN32
  const auto utf8 = file.u8string();
  const std::string name(utf8.begin(), utf8.end());
#else
  const std::string name = file.string();
#endif
  // Never through a link in the store's place: the database would be written wherever it leads.
  const int opened = sqlite3_open_v2(
      name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
      nullptr);
  // SQLite usually hands back a connection even when opening fails, and the error text belongs to
  // it. The message and the damage code must therefore be read before closeFile.
  if (opened != SQLITE_OK) {
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    damaged = isDamageCode(opened) || (db_ != nullptr && isDamageCode(sqlite3_extended_errcode(db_)));
    closeFile();
    return "Cannot open the engine database: " + message;
  }
  // Set before the statements below, because switching the journal mode and creating tables can
  // already meet another connection's lock.
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
  // AUTOINCREMENT keeps the id of a deleted photo from being given to a later one. decisions has
  // no foreign key to photos, so code that deletes a photo row must delete its decision too, as
  // lookup does.
  const char* setUp[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                         "CREATE TABLE IF NOT EXISTS photos ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " path BLOB NOT NULL UNIQUE,"
                         " size INTEGER NOT NULL,"
                         " modified INTEGER NOT NULL,"
                         " features BLOB,"
                         " content_hash BLOB,"
                         " thumbnail BLOB)",
                         "CREATE TABLE IF NOT EXISTS decisions ("
                         " photo_id INTEGER PRIMARY KEY,"
                         " decision TEXT NOT NULL)"};
  for (const char* sql : setUp) {
    char* error = nullptr;
    const int result = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (result == SQLITE_OK) continue;
    const std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    // SQLite reads the file lazily: one that is no database can pass the open above and fail only
    // at one of these statements, so damage has to be judged here as well.
    damaged = isDamageCode(result);
    closeFile();
    return "Engine database: " + message;
  }
  // The set-up can succeed on a file with damage elsewhere, so damageOf gets the last word before
  // the store is used.
  if (auto damage = damageOf(db_)) {
    damaged = true;
    closeFile();
    return "Engine database: " + *damage;
  }
  return std::nullopt;
}

void PhotoStore::closeFile() {
  sqlite3_close(db_);
  // Clearing the pointer lets openFile run again on the same object and keeps the destructor from
  // closing the connection twice.
  db_ = nullptr;
}

PhotoStore::PhotoStore(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout)
    : busyTimeout_(busyTimeout) {
  bool damaged = false;
  auto failed = openFile(file, damaged);
  // Only damage leads to a fresh file. Other failures, such as a lock held too long or a folder
  // that cannot be written, leave the file where it is and throw below.
  if (failed && damaged) {
    // Never left refusing every scan, never rebuilt in place: the damaged file goes aside and a fresh store
    // starts with what could still be read from it.
    auto kept = keepAside(file);
    if (!kept.ok()) throw std::runtime_error(*failed + "; " + kept.error());
    // Copied before the second openFile overwrites failed, so the event can still say why the
    // first one was refused.
    const std::string reason = *failed;
    failed = openFile(file, damaged);
    if (!failed) {
      const Salvaged salvaged = salvage(kept.value());
      EngineEvents::report("photo_store_kept_aside", EventLevel::warn,
                           {{"keptAs", utf8Of(kept.value())},
                            {"reason", reason},
                            {"photosSalvaged", salvaged.photos},
                            {"decisionsSalvaged", salvaged.decisions},
                            {"keptSalvaged", salvaged.kept}});
    }
  }
  if (failed) throw std::runtime_error(*failed);
}

// Copies all or nothing: the inserts share one transaction, and an exception rolls them back and
// returns zero counts. It does not let a std::exception out, so a file that cannot be read still
// leaves a usable empty store.
PhotoStore::Salvaged PhotoStore::salvage(const std::filesystem::path& keptAside) {
  Salvaged salvaged;
  try {
    SalvageCopy copy(keptAside);
    // The decisions first: a photo's "keep" is what the person would miss. They count only with the row of
    // their photo, so photos the sequential read could not reach are looked up one by one.
    std::map<std::int64_t, std::string> decisions;
    copy.readRows("SELECT photo_id, decision FROM decisions", [&decisions](sqlite3_stmt* row) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
      if (text != nullptr) decisions[sqlite3_column_int64(row, 0)] = text;
    });
    Transaction transaction(db_);
    // OR IGNORE skips a row whose id or path is already present, or whose required column is NULL,
    // where a plain INSERT would throw and lose the whole salvage.
    auto insert = prepare(db_,
                          "INSERT OR IGNORE INTO photos (id, path, size, modified, features, content_hash, thumbnail) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
    std::set<std::int64_t> ids;
    const auto copyRow = [&](sqlite3_stmt* row) {
      sqlite3_reset(insert.get());
      for (int column = 0; column < 7; ++column) {
        switch (sqlite3_column_type(row, column)) {
          case SQLITE_INTEGER:
            sqlite3_bind_int64(insert.get(), column + 1, sqlite3_column_int64(row, column));
            break;
          case SQLITE_NULL:
            sqlite3_bind_null(insert.get(), column + 1);
            break;
          // Text takes this branch along with blobs, so a path ends up as a blob and matches what
          // lookup binds.
          default:
            sqlite3_bind_blob(insert.get(), column + 1, sqlite3_column_blob(row, column),
                              sqlite3_column_bytes(row, column), SQLITE_TRANSIENT);
            break;
        }
      }
      step(db_, insert.get());
      // An ignored insert changes no row, so ids holds just the photos that really arrived. The
      // decisions below rely on that.
      if (sqlite3_changes(db_) == 1) ids.insert(sqlite3_column_int64(row, 0));
    };
    const char* columns = "SELECT id, path, size, modified, features, content_hash, thumbnail FROM photos";
    copy.readRows(columns, copyRow);
    // A lookup by id walks down the table's tree directly and may reach a row beyond the spot
    // where the sequential read stopped. With decisions for 3 and 9 and a read that ended after id
    // 5, photo 3 is skipped here and photo 9 is asked for alone.
    for (const auto& [id, decision] : decisions) {
      if (ids.count(id) != 0) continue;
      const std::string one = std::string(columns) + " WHERE id = " + std::to_string(id);
      copy.readRows(one.c_str(), copyRow);
    }
    auto decide = prepare(db_, "INSERT OR REPLACE INTO decisions (photo_id, decision) VALUES (?, ?)");
    for (const auto& [id, decision] : decisions) {
      if (ids.count(id) == 0) continue;
      sqlite3_reset(decide.get());
      sqlite3_bind_int64(decide.get(), 1, id);
      sqlite3_bind_text(decide.get(), 2, decision.data(), static_cast<int>(decision.size()), SQLITE_TRANSIENT);
      step(db_, decide.get());
      ++salvaged.decisions;
      if (decision == "keep") ++salvaged.kept;
    }
    // Ids are never given twice: the application may still hold ids of rows that could not be read.
    std::int64_t highest = ids.empty() ? 0 : *ids.rbegin();
    // The set and the map are ordered, so their last keys are their highest ids. With photos up to
    // 40, a decision for 57 and an old sequence of 60, highest ends at 60 and the next new photo
    // gets 61.
    if (!decisions.empty()) highest = std::max(highest, decisions.rbegin()->first);
    copy.readRows("SELECT seq FROM sqlite_sequence WHERE name = 'photos'", [&highest](sqlite3_stmt* row) {
      highest = std::max<std::int64_t>(highest, sqlite3_column_int64(row, 0));
    });
    // sqlite_sequence has no unique rule on name, so a REPLACE by name would add a second row.
    // Giving the existing rowid replaces that row; when there is none the subquery is NULL and a
    // new row is made.
    auto sequence = prepare(db_,
                            "INSERT OR REPLACE INTO sqlite_sequence (rowid, name, seq) VALUES ("
                            "(SELECT rowid FROM sqlite_sequence WHERE name = 'photos'), 'photos', ?)");
    sqlite3_bind_int64(sequence.get(), 1, highest);
    step(db_, sequence.get());
    transaction.commit();
    salvaged.photos = static_cast<std::int64_t>(ids.size());
  } catch (const std::exception& error) {
    // The fresh store stands without them.
    EngineEvents::report(
        "photo_store_failure", EventLevel::warn,
        {{"action", std::string("read what was left in the kept-aside store")}, {"error", error.what()}});
    // The counters may have grown before the exception, but the rollback removed those rows, so
    // they go back to zero.
    salvaged = {};
  }
  return salvaged;
}

PhotoStore::~PhotoStore() { sqlite3_close(db_); }

// Hands out one store per process for the current data folder. The static mutex guards the
// pointer, the path and the folder lock together. If opening throws, store stays empty and the
// next call tries again.
std::shared_ptr<PhotoStore> PhotoStore::shared() {
  static std::mutex mutex;
  static std::shared_ptr<PhotoStore> store;
  static std::filesystem::path storePath;
  static std::shared_ptr<DataFolderLock> folderLock;
  const auto path = engineDatabasePath();
  std::lock_guard lock(mutex);
  // A store an operation found damaged is opened again, which keeps the damaged file aside.
  if (damageSeen.exchange(false)) store.reset();
  if (!store || storePath != path) {
    // Another process writing the same database would make scans fail half-way: refuse it at once.
    auto locked = DataFolderLock::acquire(path.parent_path());
    if (!locked.ok()) throw std::runtime_error(locked.error());
    // Drops this function's hold on the old store before the new one opens. Callers that still
    // have the old pointer keep that store open until they release it.
    store.reset();
    store = std::make_shared<PhotoStore>(path);
    storePath = path;
    folderLock = std::move(locked.value());
  }
  return store;
}

void PhotoStore::execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("Engine database: " + message);
  }
}

// Gives one result per key, in the order of the keys. An unchanged file returns its stored row, a
// new one gets an empty row, and a changed one loses its old row first. A key listed twice finds
// the row its first occurrence made and gets the same id.
std::vector<StoredPhoto> PhotoStore::lookup(const std::vector<FileKey>& files) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  auto select = prepare(db_,
                        "SELECT p.id, p.size, p.modified, p.features, p.content_hash, p.thumbnail, d.decision "
                        "FROM photos p LEFT JOIN decisions d ON d.photo_id = p.id WHERE p.path = ?");
  auto forget = prepare(db_, "DELETE FROM photos WHERE id = ?");
  auto forgetDecision = prepare(db_, "DELETE FROM decisions WHERE photo_id = ?");
  auto insert = prepare(db_, "INSERT INTO photos (path, size, modified) VALUES (?, ?, ?)");
  std::vector<StoredPhoto> result;
  result.reserve(files.size());
  std::vector<std::filesystem::path> oldThumbnails;
  for (const auto& file : files) {
    StoredPhoto photo;
    photo.path = file.path;
    photo.sizeBytes = file.sizeBytes;
    // A statement that has been stepped must be reset before it takes new values, otherwise SQLite
    // refuses the bind.
    sqlite3_reset(select.get());
    bindText(select.get(), 1, file.path);
    if (sqlite3_step(select.get()) == SQLITE_ROW) {
      const std::int64_t id = sqlite3_column_int64(select.get(), 0);
      // Both values must match exactly. A stored 1000 bytes at time 4 against a file of 1000 bytes
      // at time 5 is a different version: the row goes and a new id follows.
      if (sqlite3_column_int64(select.get(), 1) == file.sizeBytes &&
          sqlite3_column_int64(select.get(), 2) == file.modifiedNs) {
        photo.id = id;
        const void* blob = sqlite3_column_blob(select.get(), 3);
        photo.features = sharedFeatures(
            PhotoFeatures::deserialize(blob, static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 3))));
        photo.contentHash = columnHash(select.get(), 4);
        photo.thumbnailPath = columnBytes(select.get(), 5);
        if (sqlite3_column_type(select.get(), 6) != SQLITE_NULL) {
          photo.decision = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 6));
        }
        result.push_back(std::move(photo));
        continue;
      }
      // The old version's own thumbnail goes with it once the row is gone for
      // good (copies that shared it notice it missing and are measured again).
      std::filesystem::path oldThumbnail(columnBytes(select.get(), 5));
      // A thumbnail named after the row's own id was made for it, while another number means it is
      // shared from a copy. Row 12 takes 12.jpg with it but leaves 7.jpg alone. The column is read
      // before the reset below, which ends access to the row.
      if (oldThumbnail.filename() == std::to_string(id) + ".jpg") oldThumbnails.push_back(std::move(oldThumbnail));
      sqlite3_reset(select.get());
      sqlite3_reset(forget.get());
      sqlite3_bind_int64(forget.get(), 1, id);
      // The old row has to go before the insert, because path is unique.
      step(db_, forget.get());
      sqlite3_reset(forgetDecision.get());
      sqlite3_bind_int64(forgetDecision.get(), 1, id);
      step(db_, forgetDecision.get());
    }
    sqlite3_reset(select.get());
    sqlite3_reset(insert.get());
    bindText(insert.get(), 1, file.path);
    sqlite3_bind_int64(insert.get(), 2, file.sizeBytes);
    sqlite3_bind_int64(insert.get(), 3, file.modifiedNs);
    step(db_, insert.get());
    // mutex_ keeps other threads from inserting on this connection between the insert and this
    // call, so the id belongs to this file.
    photo.id = sqlite3_last_insert_rowid(db_);
    result.push_back(std::move(photo));
  }
  transaction.commit();
  // Only now: a failed transaction keeps the rows that name these files.
  for (const auto& thumbnail : oldThumbnails) {
    // A thumbnail left behind is a small picture in the cache no row names any more, never a photo.
    std::error_code ignored;
    // The error_code form does not throw on a file that is missing or in use; the rows are already
    // committed, so the result must still be returned.
    std::filesystem::remove(thumbnail, ignored);
  }
  return result;
}

// Returns nothing for an unknown path, a row without a thumbnail and an empty stored name alike.
std::optional<std::string> PhotoStore::thumbnailForPath(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto select = prepare(db_, "SELECT thumbnail FROM photos WHERE path = ? AND thumbnail IS NOT NULL");
  sqlite3_bind_blob(select.get(), 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
  std::string thumbnail = columnBytes(select.get(), 0);
  if (thumbnail.empty()) return std::nullopt;
  return thumbnail;
}

std::optional<PhotoStore::ScannedVersion> PhotoStore::scannedVersion(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto select = prepare(db_, "SELECT size, modified, content_hash FROM photos WHERE path = ?");
  sqlite3_bind_blob(select.get(), 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
  return ScannedVersion{sqlite3_column_int64(select.get(), 0), sqlite3_column_int64(select.get(), 1),
                        columnHash(select.get(), 2)};
}

std::vector<StoredPhoto> PhotoStore::photosByIds(const std::vector<std::int64_t>& ids) {
  std::lock_guard lock(mutex_);
  auto select = prepare(db_,
                        "SELECT p.path, p.size, p.features, p.content_hash, p.thumbnail, d.decision "
                        "FROM photos p LEFT JOIN decisions d ON d.photo_id = p.id WHERE p.id = ?");
  std::vector<StoredPhoto> result;
  result.reserve(ids.size());
  for (const std::int64_t id : ids) {
    sqlite3_reset(select.get());
    sqlite3_bind_int64(select.get(), 1, id);
    // An unknown id is skipped, so the result can be shorter than ids and must be matched by
    // photo.id, not by position.
    if (sqlite3_step(select.get()) != SQLITE_ROW) continue;
    StoredPhoto photo;
    photo.id = id;
    photo.path = columnBytes(select.get(), 0);
    photo.sizeBytes = sqlite3_column_int64(select.get(), 1);
    const void* blob = sqlite3_column_blob(select.get(), 2);
    photo.features = sharedFeatures(
        PhotoFeatures::deserialize(blob, static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 2))));
    photo.contentHash = columnHash(select.get(), 3);
    photo.thumbnailPath = columnBytes(select.get(), 4);
    if (sqlite3_column_type(select.get(), 5) != SQLITE_NULL) {
      photo.decision = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 5));
    }
    result.push_back(std::move(photo));
  }
  return result;
}

// Each measure has its own UPDATE, so an absent field leaves the stored value untouched. An id
// whose row has since been replaced updates nothing and raises no error.
void PhotoStore::saveMeasures(const std::vector<Measured>& measures) {
  if (measures.empty()) return;
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  auto features = prepare(db_, "UPDATE photos SET features = ? WHERE id = ?");
  auto hash = prepare(db_, "UPDATE photos SET content_hash = ? WHERE id = ?");
  auto thumbnail = prepare(db_, "UPDATE photos SET thumbnail = ? WHERE id = ?");
  for (const auto& measured : measures) {
    if (measured.features) {
      sqlite3_reset(features.get());
      bindText(features.get(), 1, measured.features->serialize());
      sqlite3_bind_int64(features.get(), 2, measured.id);
      step(db_, features.get());
    }
    if (measured.contentHash) {
      sqlite3_reset(hash.get());
      sqlite3_bind_blob(hash.get(), 1, measured.contentHash->data(), 16, SQLITE_TRANSIENT);
      sqlite3_bind_int64(hash.get(), 2, measured.id);
      step(db_, hash.get());
    }
    if (measured.thumbnailPath) {
      sqlite3_reset(thumbnail.get());
      bindText(thumbnail.get(), 1, *measured.thumbnailPath);
      sqlite3_bind_int64(thumbnail.get(), 2, measured.id);
      step(db_, thumbnail.get());
    }
  }
  transaction.commit();
}

void PhotoStore::setDecision(std::int64_t photoId, const std::optional<std::string>& decision) {
  std::lock_guard lock(mutex_);
  if (decision) {
    auto upsert = prepare(db_,
                          "INSERT INTO decisions (photo_id, decision) VALUES (?, ?) "
                          "ON CONFLICT(photo_id) DO UPDATE SET decision = excluded.decision");
    sqlite3_bind_int64(upsert.get(), 1, photoId);
    // Bound as text, unlike paths, because countKept and resetKept compare the column with the
    // text 'keep', which a blob would not equal.
    sqlite3_bind_text(upsert.get(), 2, decision->data(), static_cast<int>(decision->size()), SQLITE_TRANSIENT);
    step(db_, upsert.get());
  } else {
    auto clear = prepare(db_, "DELETE FROM decisions WHERE photo_id = ?");
    sqlite3_bind_int64(clear.get(), 1, photoId);
    step(db_, clear.get());
  }
}

void PhotoStore::clearDecisionsOf(const std::vector<FileKey>& files) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  // Size and time are part of the match, so a decision made on a newer version at the same path
  // survives. Keys that match no row delete nothing.
  auto clear = prepare(db_,
                       "DELETE FROM decisions WHERE photo_id IN "
                       "(SELECT id FROM photos WHERE path = ? AND size = ? AND modified = ?)");
  for (const FileKey& file : files) {
    sqlite3_reset(clear.get());
    bindText(clear.get(), 1, file.path);
    sqlite3_bind_int64(clear.get(), 2, file.sizeBytes);
    sqlite3_bind_int64(clear.get(), 3, file.modifiedNs);
    step(db_, clear.get());
  }
  transaction.commit();
}

std::int64_t PhotoStore::countKept() {
  std::lock_guard lock(mutex_);
  auto count = prepare(db_, "SELECT COUNT(*) FROM decisions WHERE decision = 'keep'");
  // COUNT(*) yields a row even for an empty table, so the column can be read without checking for
  // one.
  step(db_, count.get());
  return sqlite3_column_int64(count.get(), 0);
}

std::int64_t PhotoStore::resetKept() {
  std::lock_guard lock(mutex_);
  auto reset = prepare(db_, "DELETE FROM decisions WHERE decision = 'keep'");
  step(db_, reset.get());
  // Read while mutex_ is still held, since another write on this connection would replace the
  // count.
  return sqlite3_changes64(db_);
}

}  // namespace zandel::engine
