#include "trash/trash_calls.h"

#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "engine_paths.h"
#include "events/engine_events.h"
#include "store/photo_store.h"
#include "trash/file_ops.h"
#include "trash/trash_store.h"
#include "wire/utf8.h"

namespace zandel::engine {
namespace {

// The store of the current data folder, opened at first use and again when
// the folder changes; shared so a call in flight keeps its store.
std::shared_ptr<trash::TrashStore> dataFolderTrash() {
  static std::mutex mutex;
  static std::shared_ptr<trash::TrashStore> store;
  const std::filesystem::path folder = engineDataDir();
  std::lock_guard lock(mutex);
  if (!store || store->folder() != folder / "trash") {
    auto opened = trash::TrashStore::open(folder, trash::TrashStore::platformSystemTrash());
    // Ordinary failures (a data folder without rights, a missing file) are
    // declared with their message, never reported as an engine crash.
    if (!opened.ok()) throw DeclaredError(opened.error());
    store = std::move(opened).value();
  }
  return store;
}

// Every text readable on the wire whatever the file names hold, so one odd name never fails the list: the
// engine still acts on an entry's own bytes.
TrashEntryDto toDto(const trash::TrashEntry& entry) {
  std::optional<std::string> thumbnail;
  if (entry.thumbnailPath) thumbnail = toValidUtf8(*entry.thumbnailPath);
  return TrashEntryDto{toValidUtf8(entry.entryId),   toValidUtf8(entry.originalPath),
                       toValidUtf8(entry.trashPath), entry.trashedAt,
                       std::move(thumbnail),         entry.systemTrash};
}

std::optional<PhotoStore::ScannedVersion> scannedVersion(const std::string& path) {
  try {
    return PhotoStore::shared()->scannedVersion(path);
  } catch (...) {
    return std::nullopt;  // the caller's own facts still have to match
  }
}

// The photo as the caller says the scan saw it: its modification time
// (decimal nanoseconds of the file clock) and its size. What the caller leaves
// out, and the content hash, come from the scan's own record of the path, when
// that record is of the version the caller names.
trash::ScannedFile scannedFileOf(const ScannedPhotoDto& photo) {
  const std::string& path = photo.path;
  const std::optional<std::string>& modifiedText = photo.modifiedNs;
  trash::ScannedFile scanned;
  scanned.sizeBytes = photo.sizeBytes;
  if (modifiedText) {
    try {
      std::size_t used = 0;
      scanned.modifiedNs = std::stoll(*modifiedText, &used);
      if (used != modifiedText->size()) throw std::invalid_argument("trailing text");
    } catch (const std::exception&) {
      throw DeclaredError("cannot change \"" + path + "\": its modification time is not a number");
    }
  }
  const auto known = scannedVersion(path);
  if (!known) return scanned;
  const bool sameVersion = (!scanned.sizeBytes || *scanned.sizeBytes == known->sizeBytes) &&
                           (!scanned.modifiedNs || *scanned.modifiedNs == known->modifiedNs);
  // A record of another version says nothing about the one the caller saw.
  if (!sameVersion) return scanned;
  scanned.sizeBytes = known->sizeBytes;
  scanned.modifiedNs = known->modifiedNs;
  scanned.contentHash = known->contentHash;
  return scanned;
}

std::optional<std::string> storedThumbnail(const std::string& path) {
  try {
    return PhotoStore::shared()->thumbnailForPath(path);
  } catch (...) {
    return std::nullopt;  // a photo without a thumbnail is trashed all the same
  }
}

// A photo that leaves the trash takes its stored "delete" with it: brought back (to its place, or as a copy
// in a folder the person chose, after which its entry is removed) it was taken back, and purged the decision
// names nothing any more. Only the version that was trashed is touched; another file scanned at its place
// since keeps its own decision. A photo store that cannot be reached fails nothing here; it is reported.
void forgetDecisions(const std::vector<FileKey>& versions) {
  if (versions.empty()) return;
  const auto count = static_cast<std::int64_t>(versions.size());
  try {
    PhotoStore::shared()->clearDecisionsOf(versions);
  } catch (const std::exception& error) {
    EngineEvents::report("decisions_not_cleared", EventLevel::warn, {{"photos", count}, {"error", error.what()}});
  } catch (...) {
    EngineEvents::report("decisions_not_cleared", EventLevel::warn, {{"photos", count}, {"error", "unknown"}});
  }
}

// The photo as it went into the trash; none when its size was not recorded.
std::optional<FileKey> trashedVersion(const trash::TrashEntry& entry) {
  if (entry.sizeBytes < 0) return std::nullopt;
  return FileKey{entry.originalPath, entry.sizeBytes, entry.modifiedNs};
}

// The entries among `entryIds` that the trash lists now; none when it cannot tell.
std::vector<trash::TrashEntry> listedAmong(trash::TrashStore& trash, const std::vector<std::string>& entryIds) {
  auto listed = trash.listTrash();
  if (!listed.ok()) return {};
  const std::set<std::string> wanted(entryIds.begin(), entryIds.end());
  std::vector<trash::TrashEntry> found;
  for (trash::TrashEntry& entry : listed.value()) {
    if (wanted.contains(entry.entryId)) found.push_back(std::move(entry));
  }
  return found;
}

}  // namespace

std::vector<TrashEntryDto> listTrash(const NoArguments&, CallContext&) {
  auto listed = dataFolderTrash()->listTrash();
  if (!listed.ok()) throw DeclaredError(listed.error());
  std::vector<TrashEntryDto> entries;
  entries.reserve(listed.value().size());
  for (const trash::TrashEntry& entry : listed.value()) entries.push_back(toDto(entry));
  return entries;
}

void permanentlyDeleteOffDrivePhoto(const ScannedPhotoDto& photo, CallContext&) {
  const trash::ScannedFile scanned = scannedFileOf(photo);
  auto deleted = dataFolderTrash()->permanentlyDeleteOffDrivePhoto(photo.path, scanned);
  if (!deleted.ok()) throw DeclaredError(deleted.error());
}

void removeTrashEntries(const RemoveTrashEntriesCall::Arguments& arguments, CallContext&) {
  const std::shared_ptr<trash::TrashStore> trash = dataFolderTrash();
  const std::vector<trash::TrashEntry> leaving = listedAmong(*trash, arguments.entryIds);
  auto removed = trash->removeTrashEntries(arguments.entryIds);
  std::set<std::string> stayed;
  if (!removed.ok()) {
    // An entry whose copy could not be deleted is still listed: its photo has not left.
    std::vector<std::string> ids;
    for (const trash::TrashEntry& entry : leaving) ids.push_back(entry.entryId);
    for (const trash::TrashEntry& entry : listedAmong(*trash, ids)) stayed.insert(entry.entryId);
  }
  std::vector<FileKey> gone;
  for (const trash::TrashEntry& entry : leaving) {
    if (stayed.contains(entry.entryId)) continue;
    if (auto version = trashedVersion(entry)) gone.push_back(std::move(*version));
  }
  forgetDecisions(gone);
  if (!removed.ok()) throw DeclaredError(removed.error());
}

TrashRestoreOutcome restoreFromTrash(const RestoreFromTrashCall::Arguments& arguments, CallContext&) {
  auto restored = dataFolderTrash()->restoreFromTrash(arguments.entryId);
  if (!restored.ok()) throw DeclaredError(restored.error());
  if (restored.value().outcome == trash::RestoreOutcome::restored) {
    // The photo as it lies now is what the next scan looks up.
    const std::string& path = restored.value().restoredPath;
    if (auto stamp = trash::stampOf(pathFromUtf8(path))) forgetDecisions({{path, stamp->sizeBytes, stamp->modifiedNs}});
  }
  return static_cast<TrashRestoreOutcome>(restored.value().outcome);
}

bool systemTrashAvailable(const SystemTrashAvailableCall::Arguments& arguments, CallContext&) {
  return dataFolderTrash()->systemTrashAvailable(arguments.path);
}

TrashedPhotoDto trashPhoto(const TrashPhotoCall::Arguments& arguments, CallContext&) {
  const std::string& path = arguments.photo.path;
  const trash::ScannedFile scanned = scannedFileOf(arguments.photo);
  // Keep the thumbnail the scan made, so the trash list can show the photo while it is away.
  auto trashed = dataFolderTrash()->trashPhoto(path, storedThumbnail(path), arguments.preferSystemTrash, scanned);
  if (!trashed.ok()) throw DeclaredError(trashed.error());
  return TrashedPhotoDto{trashed.value().entryId, trashed.value().systemTrash, trashed.value().warning};
}

}  // namespace zandel::engine
