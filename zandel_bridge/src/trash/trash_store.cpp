#include "trash/trash_store.h"

#include "trash/file_ops.h"

#ifdef _WIN32
#include "trash/recycle_bin.h"
#else
#include <unistd.h>

#include "trash/freedesktop_trash.h"
#endif

namespace zandel::engine::trash {
namespace {

std::string quoted(const fs::path& path) { return "\"" + utf8Of(path) + "\""; }

std::error_code makeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return error;
}

bool somethingAt(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

fs::path entryFolder(const fs::path& trashFolder, const std::string& entryId) {
  return trashFolder / "files" / pathFromUtf8(entryId);
}

// A temporary name beside the photo's place for a copy that is not verified yet.
fs::path restoreTemporary(const fs::path& original, const std::string& entryId) {
  return original.parent_path() / pathFromUtf8("." + utf8Of(original.filename()) + "." + entryId + ".restoring");
}

}  // namespace

std::unique_ptr<SystemTrash> TrashStore::platformSystemTrash() {
#ifdef _WIN32
  return std::make_unique<RecycleBin>();
#else
  return std::make_unique<FreedesktopTrash>(FreedesktopTrash::defaultDataHome(), ::getuid());
#endif
}

Fallible<std::unique_ptr<TrashStore>> TrashStore::open(const fs::path& dataFolder,
                                                       std::unique_ptr<SystemTrash> systemTrash) {
  using Result = Fallible<std::unique_ptr<TrashStore>>;
  const fs::path folder = dataFolder / "trash";
  for (const fs::path& needed : {folder / "files", folder / "tmp", folder / "thumbnails"}) {
    if (auto error = makeFolder(needed))
      return Result::failure("cannot create " + quoted(needed) + ": " + error.message());
  }
  auto index = TrashIndex::open(folder / "index.sqlite");
  if (!index.ok()) return Result::failure(index.error());
  std::unique_ptr<TrashStore> store(new TrashStore(folder, std::move(index.value()), std::move(systemTrash)));
  store->recover();
  return Result(std::move(store));
}

TrashStore::TrashStore(fs::path folder, std::unique_ptr<TrashIndex> index, std::unique_ptr<SystemTrash> systemTrash)
    : folder_(std::move(folder)), index_(std::move(index)), systemTrash_(std::move(systemTrash)) {}

void TrashStore::setStepHook(TrashStepHook hook) { hook_ = std::move(hook); }

void TrashStore::step(TrashStep reached) const {
  if (hook_) hook_(reached);
}

void TrashStore::recover() {
  // A pending row is a move that did not finish. Until a row is stored the
  // original is never deleted, so either the move completed (the photo is only
  // in the trash: keep it) or the original is still there (drop the copy).
  auto pending = index_->listPending();
  if (pending.ok()) {
    for (const TrashEntry& entry : pending.value()) {
      const fs::path stored = pathFromUtf8(entry.trashPath);
      const bool copyThere = somethingAt(stored);
      if (copyThere && !somethingAt(pathFromUtf8(entry.originalPath))) {
        (void)index_->markStored(entry.entryId);
        continue;
      }
      if (copyThere) {
        std::error_code error;
        fs::remove(stored, error);
        if (error) continue;  // try again next time rather than leave a row without its copy
      }
      if (index_->remove(entry.entryId).ok()) discardStoredFiles(entry);
    }
  }
  // Temporary copies belong to interrupted moves whose originals are intact.
  std::error_code error;
  for (fs::directory_iterator it(folder_ / "tmp", error), end; !error && it != end; it.increment(error)) {
    removeQuietly(it->path());
  }
}

std::string TrashStore::freshEntryId() {
  for (;;) {
    std::string id = randomHexId();
    auto known = index_->contains(id);
    if (!known.ok() || !known.value()) return id;
  }
}

std::optional<std::string> TrashStore::keepThumbnail(const std::string& entryId,
                                                     const std::optional<std::string>& thumbnail) {
  // The engine's thumbnail cache may drop the file; the trash keeps its own copy while the photo is trashed.
  if (!thumbnail || thumbnail->empty()) return std::nullopt;
  const fs::path source = pathFromUtf8(*thumbnail);
  if (!isPlainFile(source)) return std::nullopt;
  fs::path kept = folder_ / "thumbnails" / pathFromUtf8(entryId);
  kept += source.extension();
  if (copyFileDurably(source, kept)) return std::nullopt;
  return utf8Of(kept);
}

void TrashStore::discardStoredFiles(const TrashEntry& entry) {
  if (!entry.systemTrash) {
    removeQuietly(pathFromUtf8(entry.trashPath));
    removeQuietly(entryFolder(folder_, entry.entryId));
  }
  if (entry.thumbnailPath) {
    const fs::path thumbnail = pathFromUtf8(*entry.thumbnailPath);
    if (thumbnail.parent_path() == folder_ / "thumbnails") removeQuietly(thumbnail);
  }
}

bool TrashStore::systemTrashAvailable(const std::string& path) {
  try {
    return systemTrash_ && systemTrash_->canTake(pathFromUtf8(path));
  } catch (...) {
    return false;
  }
}

Fallible<TrashedPhoto> TrashStore::trashPhoto(const std::string& path, const std::optional<std::string>& thumbnailPath,
                                              bool preferSystemTrash) {
  using Result = Fallible<TrashedPhoto>;
  std::lock_guard lock(operationMutex_);
  std::error_code error;
  const fs::path source = fs::absolute(pathFromUtf8(path), error);
  if (error || !somethingAt(source))
    return Result::failure("cannot trash " + quoted(pathFromUtf8(path)) + ": it does not exist");
  if (!isPlainFile(source)) return Result::failure("cannot trash " + quoted(source) + ": it is not a plain file");

  TrashEntry entry;
  entry.entryId = freshEntryId();
  entry.originalPath = utf8Of(source);
  entry.trashedAt = nowSeconds();
  if (auto volume = volumeRootOf(source)) entry.originalVolume = utf8Of(*volume);
  entry.thumbnailPath = keepThumbnail(entry.entryId, thumbnailPath);

  std::optional<std::string> warning;
  if (preferSystemTrash && systemTrash_ && systemTrash_->canTake(source)) {
    auto taken = systemTrash_->take(source);
    if (taken.ok()) {
      entry.systemTrash = true;
      entry.trashPath = utf8Of(taken.value().trashedFile);
      entry.infoPath = utf8Of(taken.value().infoFile);
      auto added = index_->addStored(entry);
      if (added.ok()) return TrashedPhoto{entry.entryId, true, std::nullopt};
      // Without a row the application would think the photo is still in place: bring it back.
      discardStoredFiles(entry);
      if (!renameNoReplace(taken.value().trashedFile, source)) {
        removeQuietly(taken.value().infoFile);
        return Result::failure(added.error());
      }
      return Result::failure(added.error() + "; the photo stays in the system trash as " +
                             quoted(taken.value().trashedFile));
    }
    warning = taken.error();
  }
  return moveToAppTrash(source, std::move(entry), std::move(warning));
}

Fallible<TrashedPhoto> TrashStore::moveToAppTrash(const fs::path& source, TrashEntry entry,
                                                  std::optional<std::string> warning) {
  using Result = Fallible<TrashedPhoto>;
  const fs::path folder = entryFolder(folder_, entry.entryId);
  const fs::path target = folder / source.filename();
  entry.trashPath = utf8Of(target);
  // Drops the announced row and whatever was stored for it; the original was not touched.
  auto undo = [&](const std::string& message) {
    removeQuietly(target);
    (void)index_->remove(entry.entryId);
    discardStoredFiles(entry);
    return Result::failure(message);
  };

  if (!canChangeFolder(source.parent_path())) {
    discardStoredFiles(entry);
    return Result::failure("cannot trash " + quoted(source) + ": its folder cannot be changed");
  }
  if (auto error = makeFolder(folder)) {
    discardStoredFiles(entry);
    return Result::failure("cannot create " + quoted(folder) + ": " + error.message());
  }
  if (auto added = index_->addPending(entry); !added.ok()) {
    discardStoredFiles(entry);
    return Result::failure(added.error());
  }
  step(TrashStep::pendingRowWritten);

  std::error_code error = renameNoReplace(source, target);
  if (!error) {
    // One volume: the rename is the whole move.
    (void)syncDirectory(folder);
    (void)syncDirectory(source.parent_path());
    step(TrashStep::copyInPlace);
    if (auto stored = index_->markStored(entry.entryId); !stored.ok()) {
      if (renameNoReplace(target, source)) {
        return Result::failure(stored.error() + "; the photo waits in the trash as " + quoted(target));
      }
      return undo(stored.error());
    }
    step(TrashStep::rowCommitted);
    step(TrashStep::originalDeleted);
    return TrashedPhoto{entry.entryId, false, std::move(warning)};
  }
  if (!isCrossDevice(error)) return undo("cannot move " + quoted(source) + " into the trash: " + error.message());

  // Another volume: copy, flush, verify, rename into place, commit, and only then delete the original.
  const fs::path temporary = folder_ / "tmp" / pathFromUtf8(entry.entryId + ".part");
  if ((error = copyFileDurably(source, temporary))) {
    return undo("cannot copy " + quoted(source) + " into the trash: " + error.message());
  }
  step(TrashStep::copyFlushed);
  bool same = false;
  error = compareFiles(source, temporary, same);
  if (error || !same) {
    removeQuietly(temporary);
    return undo(error ? "cannot verify the trash copy of " + quoted(source) + ": " + error.message()
                      : "the trash copy of " + quoted(source) + " does not match the original");
  }
  step(TrashStep::copyVerified);
  if ((error = renameNoReplace(temporary, target))) {
    removeQuietly(temporary);
    return undo("cannot store the trash copy of " + quoted(source) + ": " + error.message());
  }
  (void)syncDirectory(folder);
  step(TrashStep::copyInPlace);
  if (auto stored = index_->markStored(entry.entryId); !stored.ok()) return undo(stored.error());
  step(TrashStep::rowCommitted);
  if (fs::remove(source, error); error) {
    const std::string message =
        "cannot remove " + quoted(source) + " after copying it into the trash: " + error.message();
    // Keep the copy listed when its row cannot be dropped: a duplicate, never a loss.
    if (!index_->remove(entry.entryId).ok()) return Result::failure(message);
    discardStoredFiles(entry);
    return Result::failure(message);
  }
  (void)syncDirectory(source.parent_path());
  step(TrashStep::originalDeleted);
  return TrashedPhoto{entry.entryId, false, std::move(warning)};
}

Fallible<std::vector<TrashEntry>> TrashStore::listTrash() { return index_->listStored(); }

Fallible<Done> TrashStore::removeTrashEntries(const std::vector<std::string>& entryIds) {
  std::lock_guard lock(operationMutex_);
  std::string failures;
  auto note = [&failures](const std::string& message) { failures += (failures.empty() ? "" : "; ") + message; };
  for (const std::string& id : entryIds) {
    auto found = index_->findStored(id);
    if (!found.ok()) {
      note(found.error());
      continue;
    }
    if (!found.value()) continue;
    const TrashEntry& entry = *found.value();
    if (!entry.systemTrash) {
      std::error_code error;
      fs::remove(pathFromUtf8(entry.trashPath), error);
      if (error) {
        note("cannot delete " + quoted(pathFromUtf8(entry.trashPath)) + ": " + error.message());
        continue;
      }
    }
    if (auto removed = index_->remove(id); !removed.ok()) {
      note(removed.error());
      continue;
    }
    discardStoredFiles(entry);
  }
  if (!failures.empty()) return Fallible<Done>::failure(failures);
  return Done{};
}

Fallible<fs::path> TrashStore::putBack(const fs::path& stored, const fs::path& original, const std::string& entryId,
                                       bool& copied) {
  using Result = Fallible<fs::path>;
  copied = false;
  // Never overwrite: an occupied place gives "name (2).ext", "name (3).ext", ...
  for (;;) {
    const fs::path target = firstFreeName(original);
    const std::error_code error = renameNoReplace(stored, target);
    if (!error) {
      (void)syncDirectory(target.parent_path());
      return target;
    }
    if (isAlreadyExists(error)) continue;
    if (!isCrossDevice(error)) return Result::failure("cannot restore " + quoted(original) + ": " + error.message());
    break;
  }
  // Another volume: a verified copy goes into place before the trash copy is dropped.
  const fs::path temporary = restoreTemporary(original, entryId);
  removeQuietly(temporary);
  if (auto error = copyFileDurably(stored, temporary)) {
    return Result::failure("cannot copy " + quoted(original) + " back from the trash: " + error.message());
  }
  bool same = false;
  std::error_code error = compareFiles(stored, temporary, same);
  if (error || !same) {
    removeQuietly(temporary);
    return Result::failure(error ? "cannot verify the restored copy of " + quoted(original) + ": " + error.message()
                                 : "the restored copy of " + quoted(original) + " does not match the trash copy");
  }
  for (;;) {
    const fs::path target = firstFreeName(original);
    error = renameNoReplace(temporary, target);
    if (isAlreadyExists(error)) continue;
    if (error) {
      removeQuietly(temporary);
      return Result::failure("cannot restore " + quoted(original) + ": " + error.message());
    }
    (void)syncDirectory(target.parent_path());
    copied = true;
    return target;
  }
}

Fallible<Restored> TrashStore::restoreFromTrash(const std::string& entryId) {
  using Result = Fallible<Restored>;
  std::lock_guard lock(operationMutex_);
  auto found = index_->findStored(entryId);
  if (!found.ok()) return Result::failure(found.error());
  if (!found.value()) return Restored{RestoreOutcome::gone, {}};
  const TrashEntry entry = *found.value();
  const fs::path stored = pathFromUtf8(entry.trashPath);
  const fs::path original = pathFromUtf8(entry.originalPath);
  const bool driveThere = entry.originalVolume.empty() || isVolumeMounted(pathFromUtf8(entry.originalVolume));

  auto forget = [&] {
    if (auto removed = index_->remove(entry.entryId); !removed.ok()) return Result::failure(removed.error());
    discardStoredFiles(entry);
    return Result(Restored{RestoreOutcome::gone, {}});
  };
  // A system-trash photo lies on its own drive: an unplugged drive is not a lost photo.
  if (entry.systemTrash && !driveThere) return Restored{RestoreOutcome::driveNotConnected, {}};
  if (!somethingAt(stored)) return forget();
  if (!driveThere) return Restored{RestoreOutcome::driveNotConnected, {}};

  if (auto error = makeFolder(original.parent_path())) {
    return Result::failure("cannot recreate " + quoted(original.parent_path()) + ": " + error.message());
  }
  bool copied = false;
  auto placed = putBack(stored, original, entry.entryId, copied);
  if (!placed.ok()) return Result::failure(placed.error());
  if (entry.systemTrash) removeQuietly(pathFromUtf8(entry.infoPath));
  // The photo is back; a row that cannot be dropped keeps its trash copy, so nothing points at a missing file.
  if (index_->remove(entry.entryId).ok()) {
    if (copied) removeQuietly(stored);
    discardStoredFiles(entry);
  }
  return Restored{RestoreOutcome::restored, utf8Of(placed.value())};
}

Fallible<Done> TrashStore::permanentlyDeleteOffDrivePhoto(const std::string& path) {
  const fs::path target = pathFromUtf8(path);
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  if (!fs::exists(status)) return Fallible<Done>::failure("cannot delete " + quoted(target) + ": it does not exist");
  if (fs::is_directory(status)) return Fallible<Done>::failure("cannot delete " + quoted(target) + ": it is a folder");
  if (fs::remove(target, error); error) {
    return Fallible<Done>::failure("cannot delete " + quoted(target) + ": " + error.message());
  }
  return Done{};
}

}  // namespace zandel::engine::trash
