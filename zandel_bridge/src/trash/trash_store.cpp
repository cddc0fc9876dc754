#include "trash/trash_store.h"

#include <set>

#include "trash/entry_record.h"
#include "trash/file_ops.h"
#include "trash/folder_visit.h"
#include "trash/trash_common.h"
#include "trash/trash_recovery.h"

#ifdef _WIN32
#include "trash/recycle_bin.h"
#else
#include <unistd.h>

#include "trash/freedesktop_trash.h"
#endif

namespace zandel::engine::trash {
namespace {

// Trash folders open in this process: a second store on one folder would undo the first one's moves.
// Left alive at exit: a store kept in a static may close after every other static is gone.
std::mutex& openFoldersMutex = *new std::mutex;
std::set<fs::path>& openFolders = *new std::set<fs::path>;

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
  auto lock = DataFolderLock::acquire(dataFolder);
  if (!lock.ok()) return Result::failure(lock.error());
  // The folder as given: the paths in the index were written with it.
  const fs::path folder = dataFolder / "trash";
  {
    std::lock_guard guard(openFoldersMutex);
    if (!openFolders.insert(folder).second) {
      return Result::failure("the trash " + quoted(folder) + " is in use: it is open already");
    }
  }
  // From here the destructor of the store (or this guard) gives the folder back.
  struct Release {
    fs::path folder;
    bool armed = true;
    ~Release() {
      if (!armed) return;
      std::lock_guard guard(openFoldersMutex);
      openFolders.erase(folder);
    }
  } release{folder};
  for (const fs::path& needed : {folder / "files", folder / "tmp", folder / "thumbnails"}) {
    if (auto error = makeFolders(needed))
      return Result::failure("cannot create " + quoted(needed) + ": " + describe(error));
  }
  auto index = TrashIndex::open(folder / "index.sqlite");
  if (!index.ok()) return Result::failure(index.error());
  release.armed = false;
  std::unique_ptr<TrashStore> store(
      new TrashStore(folder, std::move(lock.value()), std::move(index.value().index), std::move(systemTrash)));
  TrashRecovery(store->folder_, *store->index_, store->systemTrash_.get()).run(index.value().keptAside);
  return Result(std::move(store));
}

TrashStore::TrashStore(fs::path folder, std::shared_ptr<DataFolderLock> lock, std::unique_ptr<TrashIndex> index,
                       std::unique_ptr<SystemTrash> systemTrash)
    : folder_(std::move(folder)),
      lock_(std::move(lock)),
      index_(std::move(index)),
      systemTrash_(std::move(systemTrash)) {}

TrashStore::~TrashStore() {
  index_.reset();
  std::lock_guard guard(openFoldersMutex);
  openFolders.erase(folder_.path());
}

void TrashStore::setStepHook(TrashStepHook hook) { hook_ = std::move(hook); }

void TrashStore::step(TrashStep reached) const {
  if (hook_) hook_(reached);
}

std::optional<std::string> TrashStore::keepThumbnail(const std::string& entryId,
                                                     const std::optional<std::string>& thumbnail) {
  // The engine's thumbnail cache may drop the file; the trash keeps its own copy while the photo is trashed.
  if (!thumbnail || thumbnail->empty()) return std::nullopt;
  const fs::path source = pathFromUtf8(*thumbnail);
  if (!isPlainFile(source)) return std::nullopt;
  fs::path kept = folder_.thumbnails() / pathFromUtf8(entryId);
  kept += source.extension();
  // A picture of the photo, never the photo: not worth a flush of its own.
  if (copyFileLazily(source, kept)) return std::nullopt;
  return utf8Of(kept);
}

bool TrashStore::systemTrashAvailable(const std::string& path) {
  try {
    return systemTrash_ && systemTrash_->canTake(pathFromUtf8(path));
  } catch (...) {
    return false;
  }
}

Fallible<TrashedPhoto> TrashStore::trashPhoto(const std::string& path, const std::optional<std::string>& thumbnailPath,
                                              bool preferSystemTrash, const ScannedFile& scanned) {
  using Result = Fallible<TrashedPhoto>;
  std::lock_guard lock(operationMutex_);
  const FolderVisit visit;
  std::error_code error;
  // As every step reaches it: "." and ".." taken away by their names, never through a link.
  const fs::path source = fs::absolute(pathFromUtf8(path), error).lexically_normal();
  if (!error) {
    // The scan reaches no photo through a link: one on its way now means the place changed since.
    if (auto refusal = linkRefusal(source)) {
      return Result::failure("cannot trash " + quoted(source) + ": " + *refusal + "; " +
                             std::string(kChangedSinceScan));
    }
  }
  if (error || !somethingAt(source))
    return Result::failure("cannot trash " + quoted(pathFromUtf8(path)) + ": it does not exist");
  if (!isPlainFile(source)) return Result::failure("cannot trash " + quoted(source) + ": it is not a plain file");
  if (!scanned.matches(stampOf(source))) {
    return Result::failure("cannot trash " + quoted(source) + ": " + std::string(kChangedSinceScan));
  }

  TrashEntry entry;
  entry.entryId = freshEntryId(*index_);
  entry.originalPath = utf8Of(source);
  entry.trashedAt = nowSeconds();
  if (auto volume = volumeRootOf(source)) entry.originalVolume = utf8Of(*volume);
  entry.thumbnailPath = keepThumbnail(entry.entryId, thumbnailPath);

  if (auto stamp = stampOf(source)) {
    entry.sizeBytes = stamp->sizeBytes;
    entry.modifiedNs = stamp->modifiedNs;
  }

  std::optional<std::string> warning;
  if (preferSystemTrash && systemTrash_ && systemTrash_->canTake(source)) {
    auto moved = moveToSystemTrash(source, entry);
    if (moved.ok() || !somethingAt(source)) return moved;
    warning = moved.error();
    entry.systemTrash = false;
    entry.trashPath.clear();
    entry.infoPath.clear();
  }
  return moveToAppTrash(source, std::move(entry), std::move(warning));
}

Fallible<TrashedPhoto> TrashStore::moveToSystemTrash(const fs::path& source, TrashEntry& entry) {
  using Result = Fallible<TrashedPhoto>;
  // The row comes first, so a crash after the system trash took the photo still finds it listed.
  entry.systemTrash = true;
  entry.state = EntryState::pending;
  if (auto added = index_->add(entry); !added.ok()) return Result::failure(added.error());
  step(TrashStep::systemTrashPlanned);
  // The entry's own record goes beside the row, so a lost index still finds the photo in the system trash.
  if (auto error = makeFolders(folder_.entryFolder(entry.entryId))) {
    check(index_->remove(entry.entryId), "drop the row of a move that did not start", entry.entryId);
    return Result::failure("cannot create " + quoted(folder_.entryFolder(entry.entryId)) + ": " + describe(error));
  }
  // The place the system trash chose last, as the row and the record have it.
  std::optional<SystemTrashItem> reserved;
  auto note = [this, &entry, &reserved](const SystemTrashItem& item) -> Fallible<Done> {
    if (item.trashedFile.empty()) return Done{};
    auto noted = index_->setTrashPaths(entry.entryId, utf8Of(item.trashedFile), utf8Of(item.infoFile));
    if (!noted.ok()) return noted;
    TrashEntry planned = entry;
    planned.trashPath = utf8Of(item.trashedFile);
    planned.infoPath = utf8Of(item.infoFile);
    // The record is on the disk before the system trash writes its own: a crash from here on finds both.
    auto recorded = reserved ? folder_.writeRecord(planned) : folder_.writeNewRecord(planned);
    if (!recorded.ok()) return recorded;
    reserved = item;
    step(TrashStep::systemTrashReserved);
    return recorded;
  };
  auto taken = systemTrash_->take(source, note);
  if (!taken.ok()) {
    // The photo did not move; the kept thumbnail stays for the application's trash, which may take it instead.
    check(index_->remove(entry.entryId), "drop the row of a refused move", entry.entryId);
    folder_.removeRecord(entry.entryId);
    removeQuietly(folder_.entryFolder(entry.entryId));
    return Result::failure(taken.error());
  }
  entry.trashPath = utf8Of(taken.value().trashedFile);
  entry.infoPath = utf8Of(taken.value().infoFile);
  step(TrashStep::systemTrashMoved);
  Fallible<Done> noted = Done{};
  if (!reserved || reserved->trashedFile != taken.value().trashedFile || reserved->infoFile != taken.value().infoFile) {
    // A system trash that named no place before the move.
    noted = index_->setTrashPaths(entry.entryId, entry.trashPath, entry.infoPath);
    if (noted.ok()) noted = folder_.writeRecord(entry);
  }
  auto stored = noted.ok() ? index_->markStored(entry.entryId) : noted;
  if (stored.ok()) {
    step(TrashStep::rowCommitted);
    return TrashedPhoto{entry.entryId, true, std::nullopt};
  }
  // Without a listed row the application would think the photo is still in place: bring it back.
  if (!renameNoReplace(taken.value().trashedFile, source)) {
    removeQuietly(taken.value().infoFile);
    folder_.removeRecord(entry.entryId);
    if (auto removed = index_->remove(entry.entryId); removed.ok()) {
      folder_.discardStoredFiles(entry);
    } else {
      reportFailure("drop the row of a photo brought back", removed.error(), entry.entryId);
    }
    return Result::failure(stored.error());
  }
  // The pending row stays: the next opening lists the photo where it lies.
  return Result::failure(stored.error() + "; the photo stays in the system trash as " +
                         quoted(taken.value().trashedFile));
}

Fallible<TrashedPhoto> TrashStore::moveToAppTrash(const fs::path& source, TrashEntry entry,
                                                  std::optional<std::string> warning) {
  using Result = Fallible<TrashedPhoto>;
  const fs::path folder = folder_.entryFolder(entry.entryId);
  const fs::path target = folder / pathFromUtf8(storedNameFor(utf8Of(source.filename())));
  entry.trashPath = utf8Of(target);
  // Drops the announced row and whatever was stored for it; the original was not touched.
  auto undo = [&](const std::string& message) {
    removeQuietly(target);
    check(index_->remove(entry.entryId), "drop the row of a move that failed", entry.entryId);
    folder_.discardStoredFiles(entry);
    return Result::failure(message);
  };

  if (!canChangeFolder(source.parent_path())) {
    folder_.discardStoredFiles(entry);
    return Result::failure("cannot trash " + quoted(source) + ": its folder cannot be changed");
  }
  if (auto error = makeFolders(folder)) {
    folder_.discardStoredFiles(entry);
    return Result::failure("cannot create " + quoted(folder) + ": " + describe(error));
  }
  entry.state = EntryState::pending;
  if (auto added = index_->add(entry); !added.ok()) {
    folder_.discardStoredFiles(entry);
    return Result::failure(added.error());
  }
  step(TrashStep::pendingRowWritten);
  // The record beside the copy, on the disk before the copy: whatever happens to the index, the copy can say
  // whose it is. The only flush of a move on one volume: a power cut may still undo the move (the photo is at its
  // place again), never part of it.
  if (auto recorded = folder_.writeNewRecord(entry); !recorded.ok()) return undo(recorded.error());
  step(TrashStep::entryRecordWritten);

  std::error_code error = renameNoReplace(source, target);
  if (!error) {
    // One volume: the rename is the whole move.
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
  if (!isCrossDevice(error)) return undo("cannot move " + quoted(source) + " into the trash: " + describe(error));

  // Another volume: copy, flush, verify, rename into place, commit, and only then delete the original. Whatever
  // of this a power cut takes, the flushed copy is in the temporaries or in its place.
  const fs::path temporary = folder_.temporaries() / pathFromUtf8(entry.entryId + ".part");
  if ((error = copyFileDurably(source, temporary))) {
    return undo("cannot copy " + quoted(source) + " into the trash: " + describe(error));
  }
  step(TrashStep::copyFlushed);
  bool same = false;
  error = compareFiles(source, temporary, same);
  if (error || !same) {
    removeQuietly(temporary);
    return undo(error ? "cannot verify the trash copy of " + quoted(source) + ": " + describe(error)
                      : "the trash copy of " + quoted(source) + " does not match the original");
  }
  step(TrashStep::copyVerified);
  if ((error = renameNoReplace(temporary, target))) {
    removeQuietly(temporary);
    return undo("cannot store the trash copy of " + quoted(source) + ": " + describe(error));
  }
  step(TrashStep::copyInPlace);
  if (auto stored = index_->markStored(entry.entryId); !stored.ok()) return undo(stored.error());
  step(TrashStep::rowCommitted);
  if ((error = removeFile(source))) {
    const std::string message =
        "cannot remove " + quoted(source) + " after copying it into the trash: " + describe(error);
    // Keep the copy listed when its row cannot be dropped: a duplicate, never a loss.
    if (auto removed = index_->remove(entry.entryId); !removed.ok()) {
      reportFailure("drop the row of a copy whose original stays", removed.error(), entry.entryId);
      return Result::failure(message);
    }
    folder_.discardStoredFiles(entry);
    return Result::failure(message);
  }
  step(TrashStep::originalDeleted);
  return TrashedPhoto{entry.entryId, false, std::move(warning)};
}

Fallible<std::vector<TrashEntry>> TrashStore::listTrash() {
  auto listed = index_->listStored();
  if (!listed.ok()) return listed;
  for (TrashEntry& entry : listed.value()) {
    // A place an older version took from a record without asking whether it leads elsewhere: only the name is
    // shown, and the photo goes into a folder the person picks.
    const fs::path original = pathFromUtf8(entry.originalPath);
    if (original.is_absolute() && !isPlainAbsolutePath(original)) {
      entry.originalPath = nameToListUnder(entry.originalPath, pathFromUtf8(entry.trashPath));
    }
  }
  return listed;
}

Fallible<Done> TrashStore::removeTrashEntries(const std::vector<std::string>& entryIds) {
  std::lock_guard lock(operationMutex_);
  // Nothing here is flushed: a power cut may at worst leave an entry to purge again.
  const FolderVisit visit;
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
    if (auto announced = index_->setState(id, EntryState::purging); !announced.ok()) {
      note(announced.error());
      continue;
    }
    step(TrashStep::purgeAnnounced);
    if (!entry.systemTrash) {
      const fs::path copy = folder_.storedCopy(entry);
      // Gone already is what a purge wants; anything else keeps the row and its copy.
      if (const std::error_code error = removeFile(copy); error && error != std::errc::no_such_file_or_directory) {
        note("cannot delete " + quoted(copy) + ": " + describe(error));
        check(index_->setState(id, EntryState::stored), "list again an entry that could not be purged", id);
        continue;
      }
    }
    step(TrashStep::purgeCopyDeleted);
    if (auto removed = index_->remove(id); !removed.ok()) {
      note(removed.error());
      continue;
    }
    folder_.discardStoredFiles(entry);
  }
  if (!failures.empty()) return Fallible<Done>::failure(failures);
  return Done{};
}

Fallible<fs::path> TrashStore::putBack(const fs::path& stored, const fs::path& original, const std::string& entryId,
                                       bool& copied) {
  using Result = Fallible<fs::path>;
  copied = false;
  // Every place is announced in the row before the photo goes there, so a crash can tell where it went.
  auto announce = [&](const fs::path& target) { return index_->markRestoring(entryId, utf8Of(target)); };
  // Never overwrite: an occupied place gives "name (2).ext", "name (3).ext", ...
  bool first = true;
  for (;;) {
    const fs::path target = firstFreeName(original);
    if (auto announced = announce(target); !announced.ok()) return Result::failure(announced.error());
    if (first) step(TrashStep::restoreAnnounced);
    first = false;
    const std::error_code error = renameNoReplace(stored, target);
    if (!error) {
      // One volume: a power cut may undo the rename and what follows it, never part of it.
      step(TrashStep::restorePlaced);
      return target;
    }
    if (isAlreadyExists(error)) continue;
    if (!isCrossDevice(error)) return Result::failure("cannot restore " + quoted(original) + ": " + describe(error));
    break;
  }
  // Another volume: a verified copy goes into place before the trash copy is dropped.
  const fs::path temporary = restoreTemporary(original, entryId);
  removeQuietly(temporary);
  if (auto error = copyFileDurably(stored, temporary)) {
    return Result::failure("cannot copy " + quoted(original) + " back from the trash: " + describe(error));
  }
  bool same = false;
  std::error_code error = compareFiles(stored, temporary, same);
  if (error || !same) {
    removeQuietly(temporary);
    return Result::failure(error ? "cannot verify the restored copy of " + quoted(original) + ": " + describe(error)
                                 : "the restored copy of " + quoted(original) + " does not match the trash copy");
  }
  step(TrashStep::restoreCopyVerified);
  for (;;) {
    const fs::path target = firstFreeName(original);
    if (auto announced = announce(target); !announced.ok()) {
      removeQuietly(temporary);
      return Result::failure(announced.error());
    }
    error = renameNoReplace(temporary, target);
    if (isAlreadyExists(error)) continue;
    if (error) {
      removeQuietly(temporary);
      return Result::failure("cannot restore " + quoted(original) + ": " + describe(error));
    }
    // On the disk before the trash's copy goes, which lies on another volume.
    flushFolder(target.parent_path());
    copied = true;
    step(TrashStep::restorePlaced);
    return target;
  }
}

Fallible<Restored> TrashStore::restoreFromTrash(const std::string& entryId) {
  using Result = Fallible<Restored>;
  std::lock_guard lock(operationMutex_);
  const FolderVisit visit;
  auto found = index_->findStored(entryId);
  if (!found.ok()) return Result::failure(found.error());
  if (!found.value()) return Restored{RestoreOutcome::gone, {}};
  const TrashEntry entry = *found.value();
  const fs::path stored = folder_.storedCopy(entry);
  const fs::path original = pathFromUtf8(entry.originalPath);
  // Neither the copy nor the photo's place may be reached through a link: it would lead elsewhere.
  if (auto refusal = linkRefusal(stored)) {
    return Result::failure("cannot restore " + quoted(original) + ": its copy " + quoted(stored) + ": " + *refusal);
  }
  const bool driveThere = driveConnected(entry);

  auto forget = [&] {
    if (auto removed = index_->remove(entry.entryId); !removed.ok()) return Result::failure(removed.error());
    folder_.discardStoredFiles(entry);
    return Result(Restored{RestoreOutcome::gone, {}});
  };
  // A system-trash photo lies on its own drive: an unplugged drive is not a lost photo.
  if (entry.systemTrash && !driveThere) return Restored{RestoreOutcome::driveNotConnected, {}};
  // Nothing is taken out of a place that is none of the system trash's.
  if (entry.systemTrash && !inSystemTrashPlace(systemTrash_.get(), entry)) return forget();
  if (!somethingAt(stored)) return forget();
  // The system trash is the person's too: another file at the photo's old place there is not the photo.
  if (entry.systemTrash && !matchesRecord(stored, entry)) return forget();
  if (!driveThere) return Restored{RestoreOutcome::driveNotConnected, {}};
  // A copy found again without its place, or with one that leads elsewhere, goes only into a folder the person
  // picks; no folder is made for it.
  if (!isPlainAbsolutePath(original)) return Restored{RestoreOutcome::driveNotConnected, {}};
  if (auto refusal = linkRefusal(original.parent_path())) {
    return Result::failure("cannot restore " + quoted(original) + ": " + *refusal);
  }

  if (auto error = makeFolders(original.parent_path())) {
    return Result::failure("cannot recreate " + quoted(original.parent_path()) + ": " + describe(error));
  }
  bool copied = false;
  auto placed = putBack(stored, original, entry.entryId, copied);
  if (!placed.ok()) {
    check(index_->setState(entry.entryId, EntryState::stored), "list again a photo whose restore failed",
          entry.entryId);
    return Result::failure(placed.error());
  }
  if (entry.systemTrash && !entry.infoPath.empty()) {
    removeQuietly(pathFromUtf8(entry.infoPath));
    step(TrashStep::restoreRecordRemoved);
  }
  // The photo is back. The spare copy and the record go while the row still says where the photo went, so
  // a crash never leaves a copy without its row; the row last.
  if (copied) removeQuietly(stored);
  folder_.removeRecord(entry.entryId);
  step(TrashStep::restoreCopyRemoved);
  if (auto removed = index_->remove(entry.entryId); removed.ok()) {
    folder_.discardStoredFiles(entry);
  } else {
    reportFailure("drop the row of a restored photo", removed.error(), entry.entryId);
  }
  return Restored{RestoreOutcome::restored, utf8Of(placed.value())};
}

Fallible<Done> TrashStore::permanentlyDeleteOffDrivePhoto(const std::string& path, const ScannedFile& scanned) {
  const FolderVisit visit;
  const fs::path target = pathFromUtf8(path);
  auto refuse = [&target](const std::string& why) {
    return Fallible<Done>::failure("cannot delete " + quoted(target) + ": " + why);
  };
  if (auto refusal = linkRefusal(target)) return refuse(*refusal + "; " + std::string(kChangedSinceScan));
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  if (!fs::exists(status)) return refuse("it does not exist");
  if (fs::is_directory(status)) return refuse("it is a folder");
  const auto stamp = stampOf(target);
  if (!stamp) return refuse("it is not a plain file");
  if (!scanned.sizeBytes && !scanned.modifiedNs) return refuse("it was never scanned");
  if (!scanned.matches(stamp)) return refuse(std::string(kChangedSinceScan));
  // Another file of the same size and time is still another photo: its bytes decide, and they
  // are read back until the moment it goes.
  if (!scanned.contentHash) return refuse("the scan recorded no fingerprint of it; scan it again");
  const auto hash = hashFileContents(target);
  if (!hash) return refuse("it cannot be read");
  if (*hash != *scanned.contentHash || stampOf(target) != stamp) return refuse(std::string(kChangedSinceScan));
  if ((error = removeFile(target))) return refuse(describe(error));
  return Done{};
}

}  // namespace zandel::engine::trash
