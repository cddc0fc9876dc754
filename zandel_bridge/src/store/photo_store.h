// The engine's persistent state in SQLite: one row per photo file version
// (stable id, measured features, content hash, thumbnail) and the stored
// decisions.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "photo/content_hash.h"
#include "photo/photo_features.h"

struct sqlite3;

namespace zandel::engine {

// A file as the store keys it: its path, size and modification time.
struct FileKey {
  std::string path;  // the path's native bytes
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedNs = 0;
};

// Measures are shared, not held inline: a scan keeps a row for every file,
// most of them without measures (new, unreadable) or sharing a copy's.
using SharedFeatures = std::shared_ptr<const PhotoFeatures>;

struct StoredPhoto {
  std::int64_t id = 0;
  std::string path;
  std::int64_t sizeBytes = 0;
  SharedFeatures features;
  std::optional<ContentHash> contentHash;
  std::string thumbnailPath;
  std::optional<std::string> decision;
};

class PhotoStore {
 public:
  // Opens (creating) the database file; throws std::runtime_error on failure.
  // A file that is no database or is malformed is kept aside as
  // "<file>.bad", a fresh store takes its place with whatever could still be
  // read from it (the decisions first), and the event
  // "photo_store_kept_aside" tells the application. A write waits up to
  // `busyTimeout` for another connection's lock on the file before it fails.
  static constexpr std::chrono::milliseconds kBusyTimeout{5000};
  explicit PhotoStore(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout = kBusyTimeout);
  ~PhotoStore();
  PhotoStore(const PhotoStore&) = delete;
  PhotoStore& operator=(const PhotoStore&) = delete;

  // The store of the engine's data folder; reopened when that folder changes.
  static std::shared_ptr<PhotoStore> shared();

  // The row of each file version, created when new. A file whose size or
  // modification time changed is another photo: it gets a new id, and the old
  // row's measures and decision go.
  std::vector<StoredPhoto> lookup(const std::vector<FileKey>& files);

  // The thumbnail made for the newest version of the file at `path` (a
  // path key), without creating a row.
  std::optional<std::string> thumbnailForPath(const std::string& path);

  // The size, modification time and content hash the newest scan saw at
  // `path` (a path key); none when it was never scanned.
  struct ScannedVersion {
    std::int64_t sizeBytes = 0;
    std::int64_t modifiedNs = 0;
    std::optional<ContentHash> contentHash;
  };
  std::optional<ScannedVersion> scannedVersion(const std::string& path);

  // Rows by id, in the order asked; unknown ids are left out.
  std::vector<StoredPhoto> photosByIds(const std::vector<std::int64_t>& ids);

  struct Measured {
    std::int64_t id = 0;
    SharedFeatures features;
    std::optional<ContentHash> contentHash;
    std::optional<std::string> thumbnailPath;
  };
  // Saves what was measured (fields left empty are kept), in one transaction.
  void saveMeasures(const std::vector<Measured>& measures);

  // "keep", "delete", or nothing to clear.
  void setDecision(std::int64_t photoId, const std::optional<std::string>& decision);
  // Forgets the stored decisions of these versions of files (path, size and
  // time), in one transaction; another version scanned at a path keeps its own.
  void clearDecisionsOf(const std::vector<FileKey>& files);
  std::int64_t countKept();
  // Forgets every stored "keep"; returns how many.
  std::int64_t resetKept();

 private:
  // Opens the file as it is; a failure says whether the file is damaged.
  std::optional<std::string> openFile(const std::filesystem::path& file, bool& damaged);
  void closeFile();
  // Copies what can be read of the kept-aside file into the fresh store.
  struct Salvaged {
    std::int64_t photos = 0;
    std::int64_t decisions = 0;
    std::int64_t kept = 0;
  };
  Salvaged salvage(const std::filesystem::path& keptAside);
  void execute(const char* sql);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::chrono::milliseconds busyTimeout_;
};

}  // namespace zandel::engine
