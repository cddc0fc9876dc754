#include "trash/trash_store.h"

#include <set>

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

// Creates missing folders without following links (file_ops.h).
std::error_code makeFolder(const fs::path& folder) { return makeFolders(folder); }

bool somethingAt(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// A file or an empty folder; a link on the way is never followed.
void removeQuietly(const fs::path& path) {
  if (removeFile(path) == std::errc::is_a_directory) (void)removeEmptyFolder(path);
}

// Why a step failed, in words; a link on the way says so.
std::string describe(const std::error_code& error) {
  return isLinkRefusal(error) ? "a folder on its way is a link" : error.message();
}

// Refuses a path with a link on its way: it would lead out of the folder it names.
std::optional<std::string> linkRefusal(const fs::path& path) {
  const auto link = firstLinkIn(path);
  if (!link) return std::nullopt;
  return *link == path ? std::string("it is a link") : quoted(*link) + " on its way is a link";
}

fs::path entryFolder(const fs::path& trashFolder, const std::string& entryId) {
  return trashFolder / "files" / pathFromUtf8(entryId);
}

// Where the row's copy lies: an application-trash copy always in its entry's
// own folder, whatever the row says, so no purge or restore reaches elsewhere.
fs::path storedCopy(const fs::path& trashFolder, const TrashEntry& entry) {
  const fs::path recorded = pathFromUtf8(entry.trashPath);
  return entry.systemTrash ? recorded : entryFolder(trashFolder, entry.entryId) / recorded.filename();
}

// A temporary name beside the photo's place for a copy that is not verified yet.
fs::path restoreTemporary(const fs::path& original, const std::string& entryId) {
  return original.parent_path() / pathFromUtf8("." + utf8Of(original.filename()) + "." + entryId + ".restoring");
}

bool isWithin(const fs::path& path, const fs::path& folder) {
  std::error_code ignored;
  const fs::path relative =
      fs::weakly_canonical(path, ignored).lexically_relative(fs::weakly_canonical(folder, ignored));
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

// Whether the file at `path` is still the photo the row recorded (always, for rows that recorded nothing).
bool matchesRecord(const fs::path& path, const TrashEntry& entry) {
  const auto stamp = stampOf(path);
  if (!stamp) return false;
  return entry.sizeBytes < 0 || *stamp == FileStamp{entry.sizeBytes, entry.modifiedNs};
}

bool sameBytes(const fs::path& first, const fs::path& second) {
  bool same = false;
  return !compareFiles(first, second, same) && same;
}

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
    if (auto error = makeFolder(needed))
      return Result::failure("cannot create " + quoted(needed) + ": " + error.message());
  }
  auto index = TrashIndex::open(folder / "index.sqlite");
  if (!index.ok()) return Result::failure(index.error());
  release.armed = false;
  std::unique_ptr<TrashStore> store(
      new TrashStore(folder, std::move(lock.value()), std::move(index.value()), std::move(systemTrash)));
  store->recover();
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
  openFolders.erase(folder_);
}

void TrashStore::setStepHook(TrashStepHook hook) { hook_ = std::move(hook); }

void TrashStore::step(TrashStep reached) const {
  if (hook_) hook_(reached);
}

bool TrashStore::ownsPath(const TrashEntry& entry, const fs::path& path) const {
  // The application's copies live in the entry's own folder; a system-trash
  // file is the one the system trash took for this row.
  return entry.systemTrash ? path == pathFromUtf8(entry.trashPath)
                           : isWithin(path, entryFolder(folder_, entry.entryId));
}

void TrashStore::recover() {
  // This process holds the data folder's lock, so every unfinished row is a
  // step a crash interrupted, never one in flight elsewhere.
  auto unfinished = index_->listUnfinished();
  if (unfinished.ok()) {
    for (const TrashEntry& entry : unfinished.value()) {
      switch (entry.state) {
        case EntryState::pending:
          if (entry.systemTrash) {
            recoverSystemMove(entry);
          } else {
            recoverMoveIn(entry);
          }
          break;
        case EntryState::purging:
          // The person asked for it to go: finish.
          if (!entry.systemTrash && ownsPath(entry, pathFromUtf8(entry.trashPath))) {
            const std::error_code error = removeFile(storedCopy(folder_, entry));
            // Try again next time rather than leave a copy without its row.
            if (error && error != std::errc::no_such_file_or_directory) break;
          }
          if (index_->remove(entry.entryId).ok()) discardStoredFiles(entry);
          break;
        case EntryState::restoring:
          recoverRestore(entry);
          break;
        case EntryState::stored:
          break;
      }
    }
  }
  sweepOrphans();
}

void TrashStore::recoverMoveIn(const TrashEntry& entry) {
  // Until a row is stored the original is never deleted, so either the move
  // completed (the photo is only in the trash: keep it) or the original is
  // still there (drop the copy, when it is one).
  const fs::path stored = pathFromUtf8(entry.trashPath);
  const fs::path original = pathFromUtf8(entry.originalPath);
  const bool copyThere = somethingAt(stored);
  if (copyThere && !somethingAt(original)) {
    (void)index_->markStored(entry.entryId);
    return;
  }
  if (copyThere) {
    // Only a copy of our own that matches the original goes; anything else stays listed: a duplicate, never a loss.
    if (!ownsPath(entry, stored) || !sameBytes(original, stored)) {
      (void)index_->markStored(entry.entryId);
      return;
    }
    if (removeFile(stored)) return;  // try again next time rather than leave a row without its copy
  }
  if (index_->remove(entry.entryId).ok()) discardStoredFiles(entry);
}

void TrashStore::recoverSystemMove(const TrashEntry& entry) {
  if (entry.trashPath.empty()) {
    // The system trash had not chosen a place: the photo never left.
    if (index_->remove(entry.entryId).ok()) discardStoredFiles(entry);
    return;
  }
  const fs::path trashed = pathFromUtf8(entry.trashPath);
  if (matchesRecord(trashed, entry)) {
    (void)index_->markStored(entry.entryId);
    return;
  }
  // The photo did not move: the record the system trash may have written for it points at nothing.
  if (systemTrash_ && !entry.infoPath.empty()) {
    systemTrash_->dropUnfinishedRecord(SystemTrashItem{trashed, pathFromUtf8(entry.infoPath)},
                                       pathFromUtf8(entry.originalPath));
  }
  if (index_->remove(entry.entryId).ok()) discardStoredFiles(entry);
}

void TrashStore::recoverRestore(const TrashEntry& entry) {
  const fs::path stored = pathFromUtf8(entry.trashPath);
  const fs::path original = pathFromUtf8(entry.originalPath);
  const fs::path target = pathFromUtf8(entry.restoreTarget);
  removeQuietly(restoreTemporary(original, entry.entryId));
  bool back = !somethingAt(stored);
  if (!back && !entry.restoreTarget.empty() && somethingAt(target) && sameBytes(stored, target)) {
    // A copy to another volume reached its place; the trash copy is the spare (kept listed when not ours).
    if (!ownsPath(entry, stored)) {
      (void)index_->setState(entry.entryId, EntryState::stored);
      return;
    }
    if (removeFile(stored)) return;
    back = true;
  }
  if (!back) {
    // Nothing moved: the photo stays listed.
    (void)index_->setState(entry.entryId, EntryState::stored);
    return;
  }
  if (entry.systemTrash && !entry.infoPath.empty()) removeQuietly(pathFromUtf8(entry.infoPath));
  if (index_->remove(entry.entryId).ok()) discardStoredFiles(entry);
}

void TrashStore::sweepOrphans() {
  // Temporary copies belong to interrupted moves whose originals are intact.
  std::error_code error;
  for (fs::directory_iterator it(folder_ / "tmp", error), end; !error && it != end; it.increment(error)) {
    removeQuietly(it->path());
  }
  auto rows = index_->listAll();
  if (!rows.ok()) return;
  std::set<std::string> known;
  std::set<fs::path> thumbnails;
  for (const TrashEntry& entry : rows.value()) {
    known.insert(entry.entryId);
    if (entry.thumbnailPath) thumbnails.insert(pathFromUtf8(*entry.thumbnailPath));
  }
  // Folders and kept thumbnails of entries whose row is gone (a crash between the row and its files).
  for (fs::directory_iterator it(folder_ / "files", error), end; !error && it != end; it.increment(error)) {
    if (known.count(utf8Of(it->path().filename())) == 0) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
  for (fs::directory_iterator it(folder_ / "thumbnails", error), end; !error && it != end; it.increment(error)) {
    if (thumbnails.count(it->path()) == 0 && known.count(utf8Of(it->path().stem())) == 0) removeQuietly(it->path());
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
    removeQuietly(storedCopy(folder_, entry));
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
                                              bool preferSystemTrash, const ScannedFile& scanned) {
  using Result = Fallible<TrashedPhoto>;
  std::lock_guard lock(operationMutex_);
  std::error_code error;
  const fs::path source = fs::absolute(pathFromUtf8(path), error);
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
  entry.entryId = freshEntryId();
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
  auto note = [this, &entry](const SystemTrashItem& item) -> Fallible<Done> {
    if (item.trashedFile.empty()) return Done{};
    auto noted = index_->setTrashPaths(entry.entryId, utf8Of(item.trashedFile), utf8Of(item.infoFile));
    if (noted.ok()) step(TrashStep::systemTrashReserved);
    return noted;
  };
  auto taken = systemTrash_->take(source, note);
  if (!taken.ok()) {
    (void)index_->remove(entry.entryId);
    return Result::failure(taken.error());
  }
  entry.trashPath = utf8Of(taken.value().trashedFile);
  entry.infoPath = utf8Of(taken.value().infoFile);
  step(TrashStep::systemTrashMoved);
  auto noted = index_->setTrashPaths(entry.entryId, entry.trashPath, entry.infoPath);
  auto stored = noted.ok() ? index_->markStored(entry.entryId) : noted;
  if (stored.ok()) {
    step(TrashStep::rowCommitted);
    return TrashedPhoto{entry.entryId, true, std::nullopt};
  }
  // Without a listed row the application would think the photo is still in place: bring it back.
  if (!renameNoReplace(taken.value().trashedFile, source)) {
    removeQuietly(taken.value().infoFile);
    if (index_->remove(entry.entryId).ok()) discardStoredFiles(entry);
    return Result::failure(stored.error());
  }
  // The pending row stays: the next opening lists the photo where it lies.
  return Result::failure(stored.error() + "; the photo stays in the system trash as " +
                         quoted(taken.value().trashedFile));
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
    return Result::failure("cannot create " + quoted(folder) + ": " + describe(error));
  }
  entry.state = EntryState::pending;
  if (auto added = index_->add(entry); !added.ok()) {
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
  if (!isCrossDevice(error)) return undo("cannot move " + quoted(source) + " into the trash: " + describe(error));

  // Another volume: copy, flush, verify, rename into place, commit, and only then delete the original.
  const fs::path temporary = folder_ / "tmp" / pathFromUtf8(entry.entryId + ".part");
  if ((error = copyFileDurably(source, temporary))) {
    return undo("cannot copy " + quoted(source) + " into the trash: " + describe(error));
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
  if ((error = removeFile(source))) {
    const std::string message =
        "cannot remove " + quoted(source) + " after copying it into the trash: " + describe(error);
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
    if (auto announced = index_->setState(id, EntryState::purging); !announced.ok()) {
      note(announced.error());
      continue;
    }
    step(TrashStep::purgeAnnounced);
    if (!entry.systemTrash) {
      const fs::path copy = storedCopy(folder_, entry);
      // Gone already is what a purge wants; anything else keeps the row and its copy.
      if (const std::error_code error = removeFile(copy); error && error != std::errc::no_such_file_or_directory) {
        note("cannot delete " + quoted(copy) + ": " + describe(error));
        (void)index_->setState(id, EntryState::stored);
        continue;
      }
    }
    step(TrashStep::purgeCopyDeleted);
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
      (void)syncDirectory(target.parent_path());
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
    return Result::failure(error ? "cannot verify the restored copy of " + quoted(original) + ": " + error.message()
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
    (void)syncDirectory(target.parent_path());
    copied = true;
    step(TrashStep::restorePlaced);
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
  const fs::path stored = storedCopy(folder_, entry);
  const fs::path original = pathFromUtf8(entry.originalPath);
  // Neither the copy nor the photo's place may be reached through a link: it would lead elsewhere.
  if (auto refusal = linkRefusal(stored)) {
    return Result::failure("cannot restore " + quoted(original) + ": its copy " + quoted(stored) + ": " + *refusal);
  }
  if (auto refusal = linkRefusal(original.parent_path())) {
    return Result::failure("cannot restore " + quoted(original) + ": " + *refusal);
  }
  const bool driveThere = entry.originalVolume.empty() || isVolumeMounted(pathFromUtf8(entry.originalVolume));

  auto forget = [&] {
    if (auto removed = index_->remove(entry.entryId); !removed.ok()) return Result::failure(removed.error());
    discardStoredFiles(entry);
    return Result(Restored{RestoreOutcome::gone, {}});
  };
  // A system-trash photo lies on its own drive: an unplugged drive is not a lost photo.
  if (entry.systemTrash && !driveThere) return Restored{RestoreOutcome::driveNotConnected, {}};
  if (!somethingAt(stored)) return forget();
  // The system trash is the person's too: another file at the photo's old place there is not the photo.
  if (entry.systemTrash && !matchesRecord(stored, entry)) return forget();
  if (!driveThere) return Restored{RestoreOutcome::driveNotConnected, {}};

  if (auto error = makeFolder(original.parent_path())) {
    return Result::failure("cannot recreate " + quoted(original.parent_path()) + ": " + describe(error));
  }
  bool copied = false;
  auto placed = putBack(stored, original, entry.entryId, copied);
  if (!placed.ok()) {
    (void)index_->setState(entry.entryId, EntryState::stored);
    return Result::failure(placed.error());
  }
  if (entry.systemTrash && !entry.infoPath.empty()) {
    removeQuietly(pathFromUtf8(entry.infoPath));
    step(TrashStep::restoreRecordRemoved);
  }
  // The photo is back; the row goes before the spare copy, which a crash leaves to the sweep at the next opening.
  if (index_->remove(entry.entryId).ok()) {
    if (copied) removeQuietly(stored);
    discardStoredFiles(entry);
  }
  return Restored{RestoreOutcome::restored, utf8Of(placed.value())};
}

Fallible<Done> TrashStore::permanentlyDeleteOffDrivePhoto(const std::string& path, const ScannedFile& scanned) {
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
