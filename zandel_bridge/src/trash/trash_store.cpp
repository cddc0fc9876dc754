#include "trash/trash_store.h"

#include <map>
#include <set>

#include "events/engine_events.h"
#include "trash/entry_record.h"
#include "trash/file_ops.h"
#include "wire/utf8.h"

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

// A look only: what is done next goes through no link and refuses what it must.
bool somethingAt(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// Refuses a path with a link on its way: it would lead out of the folder it names.
std::optional<std::string> linkRefusal(const fs::path& path) {
  const auto link = firstLinkIn(path);
  if (!link) return std::nullopt;
  return *link == path ? std::string("it is a link") : quoted(*link) + " on its way is a link";
}

// A failure the caller cannot be told of (the step it belongs to goes on or is retried at the next
// opening): reported, never swallowed.
void reportFailure(const std::string& action, const std::string& error, const std::string& entryId = {}) {
  std::vector<EventField> fields{{"action", action}, {"error", error}};
  if (!entryId.empty()) fields.push_back({"entryId", entryId});
  EngineEvents::report("trash_failure", EventLevel::warn, std::move(fields));
}

template <typename T>
void check(const Fallible<T>& result, const std::string& action, const std::string& entryId) {
  if (!result.ok()) reportFailure(action, result.error(), entryId);
}

void flushFolder(const fs::path& folder) {
  if (auto error = syncDirectory(folder)) reportFailure("flush " + quoted(folder), describe(error));
}

// Removes a file or an empty folder that is known to be no photo (or a spare one), following no link;
// "nothing there" is no failure.
void removeQuietly(const fs::path& path) {
  std::error_code error = removeFile(path);
  if (error == std::errc::is_a_directory) error = removeEmptyFolder(path);
  if (error && error != std::errc::no_such_file_or_directory) reportFailure("remove " + quoted(path), describe(error));
}

void reportRecovered(const TrashEntry& entry, const char* step, const char* outcome) {
  EngineEvents::report("trash_step_recovered", EventLevel::info,
                       {{"entryId", entry.entryId},
                        {"originalPath", entry.originalPath},
                        {"step", std::string(step)},
                        {"outcome", std::string(outcome)}});
}

void reportSwept(const fs::path& path, const std::string& why) {
  EngineEvents::report("trash_swept", EventLevel::info, {{"path", utf8Of(path)}, {"reason", why}});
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

// A temporary beside the photo's place for a copy that is not verified yet. Short, so a photo whose
// name is as long as a name can be still has room for it.
fs::path restoreTemporary(const fs::path& original, const std::string& entryId) {
  return original.parent_path() / pathFromUtf8("." + entryId + ".restoring");
}

// Where versions before the short name put it.
fs::path longRestoreTemporary(const fs::path& original, const std::string& entryId) {
  return original.parent_path() / pathFromUtf8("." + utf8Of(original.filename()) + "." + entryId + ".restoring");
}

// A path that cannot be resolved is compared as written; only removals through no link follow from the answer.
bool isWithin(const fs::path& path, const fs::path& folder) {
  std::error_code ignored;
  const fs::path relative =
      fs::weakly_canonical(path, ignored).lexically_relative(fs::weakly_canonical(folder, ignored));
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

// Whether the file at `path` is still the photo the row recorded. A row that recorded no size matches no file:
// any file of the system trash would do for it.
bool matchesRecord(const fs::path& path, const TrashEntry& entry) {
  const auto stamp = stampOf(path);
  return stamp && entry.sizeBytes >= 0 && *stamp == FileStamp{entry.sizeBytes, entry.modifiedNs};
}

bool sameBytes(const fs::path& first, const fs::path& second) {
  bool same = false;
  return !compareFiles(first, second, same) && same;
}

// Whether the photo `entry` was made from is still at its place, a plain file reached through no link, and
// holds every byte of `copy` (a temporary may be a copy cut short). Only then is `copy` a spare: a file that
// merely looks like the photo (same size and time) may be another, and the copy its only one.
bool photoStillAtItsPlace(const TrashEntry& entry, const fs::path& copy, bool temporary) {
  const fs::path original = pathFromUtf8(entry.originalPath);
  if (!isPlainAbsolutePath(original)) return false;
  bool spare = false;
  const std::error_code error =
      temporary ? compareCutShortCopy(original, copy, spare) : compareFiles(original, copy, spare);
  return !error && spare;
}

// An id that can name an entry's folder and travel on the wire: one plain name in UTF-8.
bool isPlainEntryId(const std::string& id) {
  return !id.empty() && id != "." && id != ".." && id.find_first_of("/\\") == std::string::npos && isValidUtf8(id);
}

// The name under which an entry whose place is not known is listed: the last part of what its record says, or
// else the name of the file it keeps.
std::string nameToListUnder(const std::string& recorded, const fs::path& file) {
  const fs::path name = pathFromUtf8(recorded).filename();
  return name.empty() || name == "." || name == ".." ? utf8Of(file.filename()) : utf8Of(name);
}

std::map<std::string, TrashEntry> byId(const std::vector<TrashEntry>& entries) {
  std::map<std::string, TrashEntry> found;
  for (const TrashEntry& entry : entries) found.emplace(entry.entryId, entry);
  return found;
}

// Far more than a record of the longest paths takes; a larger file at its name is no record.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

// The items of one of the trash's own folders, read through no link; a folder that cannot be read is reported
// and taken as empty, so nothing in it is touched.
std::vector<FolderItem> itemsOf(const fs::path& folder) {
  std::vector<FolderItem> items;
  if (const std::error_code error = listFolder(folder, items); error && error != std::errc::no_such_file_or_directory) {
    reportFailure("read " + quoted(folder), describe(error));
    items.clear();
  }
  return items;
}

void reportKept(const fs::path& path, const std::string& why) {
  EngineEvents::report("trash_file_kept", EventLevel::warn, {{"path", utf8Of(path)}, {"reason", why}});
}

// The link on the way to the folder of a row's files (its entry's own, or the system trash's): the folder was
// swapped for one, and leads elsewhere. A system-trash purge touches none of those files and is no concern.
std::optional<fs::path> linkBeforeFilesOf(const fs::path& trashFolder, const TrashEntry& entry) {
  if (entry.systemTrash && (entry.trashPath.empty() || entry.state == EntryState::purging)) return std::nullopt;
  return firstLinkIn(storedCopy(trashFolder, entry).parent_path());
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
      return Result::failure("cannot create " + quoted(needed) + ": " + describe(error));
  }
  auto index = TrashIndex::open(folder / "index.sqlite");
  if (!index.ok()) return Result::failure(index.error());
  release.armed = false;
  std::unique_ptr<TrashStore> store(
      new TrashStore(folder, std::move(lock.value()), std::move(index.value().index), std::move(systemTrash)));
  store->recover(index.value().keptAside);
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

void TrashStore::recover(const std::optional<KeptAsideIndex>& keptAside) {
  std::vector<TrashEntry> hints;
  if (keptAside) {
    EngineEvents::report("trash_index_kept_aside", EventLevel::warn,
                         {{"keptAs", utf8Of(keptAside->keptAs)},
                          {"reason", keptAside->reason},
                          {"readableRows", static_cast<std::int64_t>(keptAside->readableRows.size())}});
    hints = keptAside->readableRows;
  }
  auto rows = index_->listAll();
  if (!rows.ok()) {
    // Without the rows nothing can be told apart: everything stays as it is.
    reportFailure("read the trash index", rows.error());
    return;
  }
  // A row whose files lie behind a link is neither finished, undone nor dropped: nothing is followed, the entry
  // stays listed (a restore or purge refuses the link and says so), and the link is reported.
  std::set<std::string> behindLinks;
  for (const TrashEntry& entry : rows.value()) {
    const auto link = linkBeforeFilesOf(folder_, entry);
    if (!link) continue;
    behindLinks.insert(entry.entryId);
    if (entry.state != EntryState::stored) {
      check(index_->setState(entry.entryId, EntryState::stored), "list an entry whose files lie behind a link",
            entry.entryId);
    }
    EngineEvents::report("trash_link_refused", EventLevel::warn,
                         {{"entryId", entry.entryId},
                          {"originalPath", entry.originalPath},
                          {"link", utf8Of(*link)},
                          {"reason", "a folder on the way to the entry's files is a link: never followed"}});
  }
  // A row that says the system trash holds the photo at a place that is none of its own is not believed: nothing
  // there is moved or removed on its word, and it is no entry.
  std::set<std::string> notInSystemTrash;
  for (const TrashEntry& entry : rows.value()) {
    if (!entry.systemTrash || entry.trashPath.empty() || !systemTrash_ || inSystemTrashPlace(entry)) continue;
    notInSystemTrash.insert(entry.entryId);
    forgetEntry(entry, "its record names no place in the system trash");
  }
  // Temporaries first, while the rows and records still say whose they are.
  settleTemporaries(rows.value(), hints);
  // This process holds the data folder's lock, so every unfinished row is a
  // step a crash interrupted, never one in flight elsewhere.
  for (const TrashEntry& entry : rows.value()) {
    if (behindLinks.count(entry.entryId) != 0 || notInSystemTrash.count(entry.entryId) != 0) continue;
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
          const fs::path copy = storedCopy(folder_, entry);
          if (const std::error_code error = removeFile(copy); error && error != std::errc::no_such_file_or_directory) {
            // Try again next time rather than leave a copy without its row.
            reportFailure("finish purging " + quoted(copy), describe(error), entry.entryId);
            break;
          }
        }
        removeRecord(entry.entryId);
        if (auto removed = index_->remove(entry.entryId); removed.ok()) {
          discardStoredFiles(entry);
          reportRecovered(entry, "purge", "finished");
        } else {
          reportFailure("finish purging", removed.error(), entry.entryId);
        }
        break;
      case EntryState::restoring:
        recoverRestore(entry);
        break;
      case EntryState::stored:
        break;
    }
  }
  adoptOrSweepFolders(hints);
  dropRowsWithoutPhoto(behindLinks);
  writeMissingRecords(behindLinks);
  giveReadableNames(behindLinks);
  sweepThumbnails();
}

bool TrashStore::inSystemTrashPlace(const TrashEntry& entry) const {
  return systemTrash_ &&
         systemTrash_->isOwnPlace(SystemTrashItem{pathFromUtf8(entry.trashPath), pathFromUtf8(entry.infoPath)});
}

void TrashStore::forgetEntry(const TrashEntry& entry, const std::string& why) {
  removeRecord(entry.entryId);
  if (auto removed = index_->remove(entry.entryId); !removed.ok()) {
    reportFailure("drop an entry: " + why, removed.error(), entry.entryId);
    return;
  }
  discardStoredFiles(entry);
  EngineEvents::report("trash_entry_dropped", EventLevel::info,
                       {{"entryId", entry.entryId}, {"originalPath", entry.originalPath}, {"reason", why}});
}

void TrashStore::recoverMoveIn(const TrashEntry& entry) {
  // Until a row is stored the original is never deleted, so either the move
  // completed (the photo is only in the trash: keep it) or the original is
  // still there (drop the copy, when it is one).
  const fs::path stored = pathFromUtf8(entry.trashPath);
  const fs::path original = pathFromUtf8(entry.originalPath);
  const bool copyThere = somethingAt(stored);
  if (copyThere && !somethingAt(original)) {
    check(index_->markStored(entry.entryId), "list a photo whose move finished", entry.entryId);
    reportRecovered(entry, "move_in", "finished");
    return;
  }
  if (copyThere) {
    // Only a copy of our own that matches the original goes; anything else stays listed: a duplicate, never a loss.
    if (!ownsPath(entry, stored) || !sameBytes(original, stored)) {
      check(index_->markStored(entry.entryId), "list a copy kept beside its original", entry.entryId);
      reportRecovered(entry, "move_in", "kept_both");
      return;
    }
    if (const std::error_code error = removeFile(stored)) {
      // Try again next time rather than leave a row without its copy.
      reportFailure("undo a move into the trash", quoted(stored) + ": " + describe(error), entry.entryId);
      return;
    }
  }
  removeRecord(entry.entryId);
  if (auto removed = index_->remove(entry.entryId); !removed.ok()) {
    reportFailure("undo a move into the trash", removed.error(), entry.entryId);
    return;
  }
  discardStoredFiles(entry);
  reportRecovered(entry, "move_in", "undone");
}

void TrashStore::recoverSystemMove(const TrashEntry& entry) {
  auto forget = [&] {
    removeRecord(entry.entryId);
    if (auto removed = index_->remove(entry.entryId); !removed.ok()) {
      reportFailure("undo a move into the system trash", removed.error(), entry.entryId);
      return;
    }
    discardStoredFiles(entry);
    reportRecovered(entry, "system_move", "undone");
  };
  if (entry.trashPath.empty()) {
    // The system trash had not chosen a place: the photo never left.
    forget();
    return;
  }
  const fs::path trashed = pathFromUtf8(entry.trashPath);
  if (matchesRecord(trashed, entry)) {
    check(index_->markStored(entry.entryId), "list a photo the system trash took", entry.entryId);
    reportRecovered(entry, "system_move", "finished");
    return;
  }
  // The photo did not move: the record the system trash may have written for it points at nothing.
  if (systemTrash_ && !entry.infoPath.empty()) {
    systemTrash_->dropUnfinishedRecord(SystemTrashItem{trashed, pathFromUtf8(entry.infoPath)},
                                       pathFromUtf8(entry.originalPath));
  }
  forget();
}

void TrashStore::recoverRestore(const TrashEntry& entry) {
  const fs::path stored = pathFromUtf8(entry.trashPath);
  const fs::path original = pathFromUtf8(entry.originalPath);
  const fs::path target = pathFromUtf8(entry.restoreTarget);
  // A temporary is a spare while the trash still holds the photo it was copied from.
  for (const fs::path& temporary :
       {restoreTemporary(original, entry.entryId), longRestoreTemporary(original, entry.entryId)}) {
    if (!somethingAt(temporary)) continue;
    if (isPlainFile(stored)) {
      removeQuietly(temporary);
    } else {
      EngineEvents::report("trash_temporary_kept", EventLevel::warn,
                           {{"path", utf8Of(temporary)}, {"reason", "the trash no longer holds the photo it copies"}});
    }
  }
  bool back = !somethingAt(stored);
  if (!back && !entry.restoreTarget.empty() && somethingAt(target) && sameBytes(stored, target)) {
    // A copy to another volume reached its place; the trash copy is the spare (kept listed when not ours).
    if (!ownsPath(entry, stored)) {
      check(index_->setState(entry.entryId, EntryState::stored), "list a photo whose restore stopped", entry.entryId);
      reportRecovered(entry, "restore", "kept_both");
      return;
    }
    if (const std::error_code error = removeFile(stored)) {
      reportFailure("finish a restore", quoted(stored) + ": " + describe(error), entry.entryId);
      return;
    }
    back = true;
  }
  if (!back) {
    // Nothing moved: the photo stays listed.
    check(index_->setState(entry.entryId, EntryState::stored), "list a photo whose restore stopped", entry.entryId);
    reportRecovered(entry, "restore", "undone");
    return;
  }
  if (entry.systemTrash && !entry.infoPath.empty()) removeQuietly(pathFromUtf8(entry.infoPath));
  removeRecord(entry.entryId);
  if (auto removed = index_->remove(entry.entryId); !removed.ok()) {
    reportFailure("finish a restore", removed.error(), entry.entryId);
    return;
  }
  discardStoredFiles(entry);
  reportRecovered(entry, "restore", "finished");
}

void TrashStore::settleTemporaries(const std::vector<TrashEntry>& rows, const std::vector<TrashEntry>& hints) {
  // A temporary copy belongs to a move into the trash that was cut short; it
  // goes only when the photo it was made from is still at its place.
  const auto rowsById = byId(rows);
  const auto hintsById = byId(hints);
  for (const FolderItem& item : itemsOf(folder_ / "tmp")) {
    const fs::path temporary = folder_ / "tmp" / item.name;
    if (item.kind != FolderItem::Kind::file) {
      reportKept(temporary, "not a plain file: never followed, left for a person to look at");
      continue;
    }
    std::string entryId = utf8Of(temporary.filename());
    if (temporary.extension() == ".part") entryId = utf8Of(temporary.stem());
    std::optional<TrashEntry> known;
    if (auto row = rowsById.find(entryId); row != rowsById.end()) {
      known = row->second;
    } else if (auto record = readRecord(entryId)) {
      known = record;
    } else if (auto hint = hintsById.find(entryId); hint != hintsById.end()) {
      known = hint->second;
    }
    if (known && photoStillAtItsPlace(*known, temporary, true)) {
      removeQuietly(temporary);
      reportSwept(temporary, "a temporary copy of a photo still at its place");
      continue;
    }
    if (known && !known->systemTrash && isPlainFile(pathFromUtf8(known->trashPath)) &&
        sameBytes(pathFromUtf8(known->trashPath), temporary)) {
      removeQuietly(temporary);
      reportSwept(temporary, "a temporary copy of a photo the trash holds");
      continue;
    }
    // Perhaps the only copy left: into its entry's folder, where its row or the adoption below finds it.
    const fs::path folder = entryFolder(folder_, entryId);
    fs::path target = folder / pathFromUtf8(storedNameFor(utf8Of(temporary.filename())));
    if (known && !known->systemTrash && !known->trashPath.empty() &&
        pathFromUtf8(known->trashPath).parent_path() == folder) {
      target = pathFromUtf8(known->trashPath);
    }
    std::error_code moved = makeFolder(folder);
    if (!moved) moved = renameNoReplace(temporary, firstFreeName(target));
    if (moved) {
      reportFailure("keep the temporary copy " + quoted(temporary), describe(moved), entryId);
      continue;
    }
    flushFolder(folder);
    EngineEvents::report("trash_temporary_kept", EventLevel::warn,
                         {{"path", utf8Of(temporary)},
                          {"entryId", entryId},
                          {"reason", "the photo it was copied from is no longer at its place"}});
  }
}

void TrashStore::adoptOrSweepFolders(const std::vector<TrashEntry>& hints) {
  auto rows = index_->listAll();
  if (!rows.ok()) {
    reportFailure("read the trash index", rows.error());
    return;
  }
  const auto rowsById = byId(rows.value());
  const auto hintsById = byId(hints);
  std::set<std::string> seen;
  for (const FolderItem& item : itemsOf(folder_ / "files")) {
    fs::path folder = folder_ / "files" / item.name;
    std::string entryId = utf8Of(item.name);
    seen.insert(entryId);
    if (item.kind != FolderItem::Kind::folder) {
      // A link in place of an entry's folder is a row's business (kept and reported), never followed here.
      if (rowsById.count(entryId) == 0) reportKept(folder, "not an entry's folder: left for a person to look at");
      continue;
    }
    // A record update a crash cut short: the record it was to replace still stands.
    if (somethingAt(folder / kEntryRecordUpdateName)) removeQuietly(folder / kEntryRecordUpdateName);
    if (rowsById.count(entryId) != 0) continue;
    std::optional<TrashEntry> known = readRecord(entryId);
    if (!known) {
      if (auto hint = hintsById.find(entryId); hint != hintsById.end()) known = hint->second;
    }
    if (!isPlainEntryId(entryId)) {
      // A name the wire cannot carry is no id: the entry takes a fresh one, and its folder that name.
      const std::string fresh = freshEntryId();
      if (const std::error_code error = renameNoReplace(folder, entryFolder(folder_, fresh))) {
        reportFailure("give the entry folder " + quoted(folder) + " a readable name", describe(error));
        continue;
      }
      entryId = fresh;
      folder = entryFolder(folder_, fresh);
    }
    std::vector<fs::path> copies;
    for (const FolderItem& inside : itemsOf(folder)) {
      if (isRecordName(inside.name) && inside.kind == FolderItem::Kind::file) continue;
      if (isRecordName(inside.name)) {
        // Never read: what is found here is listed as if it had no record.
        reportFailure("read the record " + quoted(folder / inside.name), "it is no plain file: never followed",
                      entryId);
      } else if (inside.kind == FolderItem::Kind::file) {
        copies.push_back(folder / inside.name);
      } else {
        reportKept(folder / inside.name, "not a plain file in an entry's folder: never followed");
      }
    }
    if (copies.empty()) {
      if (known && known->systemTrash) {
        adoptSystemPhoto(entryId, *known);
        continue;
      }
      // No photo here: what is left of an entry that went (its record, an empty folder).
      const bool hadRecord = somethingAt(folder / kEntryRecordName);
      removeRecord(entryId);
      removeQuietly(folder);
      if (hadRecord) reportSwept(folder, "the entry's folder holds no photo");
      continue;
    }
    fs::path copy = copies.front();
    if (known && !known->systemTrash) {
      for (const fs::path& candidate : copies) {
        if (candidate.filename() == pathFromUtf8(known->trashPath).filename()) copy = candidate;
      }
    }
    for (const fs::path& other : copies) {
      if (other != copy) reportKept(other, "a second file in an entry's folder");
    }
    if (known && photoStillAtItsPlace(*known, copy, false)) {
      // A move in that was cut short after the copy was made, or a restore after the photo was back.
      removeQuietly(copy);
      removeRecord(entryId);
      removeQuietly(folder);
      reportSwept(copy, "a copy of a photo still at its place");
      continue;
    }
    adoptCopy(entryId, copy, known);
  }
  // Photos in the system trash known only from a damaged index.
  for (const auto& [entryId, hint] : hintsById) {
    if (!hint.systemTrash || seen.count(entryId) != 0 || rowsById.count(entryId) != 0) continue;
    adoptSystemPhoto(isPlainEntryId(entryId) ? entryId : freshEntryId(), hint);
  }
}

void TrashStore::adoptCopy(const std::string& entryId, fs::path copy, std::optional<TrashEntry> known) {
  if (!isValidUtf8(utf8Of(copy.filename()))) {
    // A name the wire cannot carry: the copy takes a readable one in its own folder.
    const fs::path readable = firstFreeName(copy.parent_path() / pathFromUtf8(toValidUtf8(utf8Of(copy.filename()))));
    if (const std::error_code error = renameNoReplace(copy, readable)) {
      reportFailure("give the trash copy " + quoted(copy) + " a readable name", describe(error), entryId);
      return;
    }
    copy = readable;
  }
  TrashEntry entry;
  // Only a plain absolute place is one to put the photo back at: another one would lead elsewhere.
  const bool placeKnown = known && isPlainAbsolutePath(pathFromUtf8(known->originalPath));
  if (known) {
    entry = *known;
    if (!placeKnown) {
      // Listed under its name and restored into a folder the person picks.
      entry.originalPath = nameToListUnder(known->originalPath, copy);
      entry.originalVolume.clear();
    }
  } else {
    // Only its name is known: it is listed under it and restored into a folder the person picks.
    entry.originalPath = utf8Of(copy.filename());
    entry.trashedAt = nowSeconds();  // the retention counts from when it was found again
    if (auto stamp = stampOf(copy)) {
      entry.sizeBytes = stamp->sizeBytes;
      entry.modifiedNs = stamp->modifiedNs;
    }
  }
  entry.entryId = entryId;
  entry.trashPath = utf8Of(copy);
  entry.systemTrash = false;
  entry.infoPath.clear();
  entry.restoreTarget.clear();
  entry.state = EntryState::stored;
  entry.thumbnailPath.reset();
  for (const FolderItem& item : itemsOf(folder_ / "thumbnails")) {
    if (item.kind == FolderItem::Kind::file && item.name.stem() == pathFromUtf8(entryId)) {
      entry.thumbnailPath = utf8Of(folder_ / "thumbnails" / item.name);
    }
  }
  if (auto added = index_->add(entry); !added.ok()) {
    reportFailure("list the trash copy " + quoted(copy), added.error(), entryId);
    return;
  }
  if (!known) check(writeRecord(entry), "record the adopted copy", entryId);
  EngineEvents::report(
      "trash_entry_adopted", EventLevel::warn,
      {{"entryId", entryId}, {"originalPath", entry.originalPath}, {"placeKnown", placeKnown}, {"systemTrash", false}});
}

void TrashStore::adoptSystemPhoto(const std::string& entryId, TrashEntry known) {
  const fs::path trashed = pathFromUtf8(known.trashPath);
  const bool ownPlace = !known.trashPath.empty() && inSystemTrashPlace(known);
  if (!ownPlace || !matchesRecord(trashed, known)) {
    // Restored or emptied in the system trash since, or never there: nothing of the photo is here to list.
    const bool hadRecord = somethingAt(entryFolder(folder_, entryId) / kEntryRecordName);
    removeRecord(entryId);
    removeQuietly(entryFolder(folder_, entryId));
    if (hadRecord) {
      reportSwept(entryFolder(folder_, entryId), ownPlace ? "the system trash no longer holds the photo"
                                                          : "its record names no place in the system trash");
    }
    return;
  }
  const bool placeKnown = isPlainAbsolutePath(pathFromUtf8(known.originalPath));
  if (!placeKnown) {
    // Listed under its name and restored into a folder the person picks.
    known.originalPath = nameToListUnder(known.originalPath, trashed);
    known.originalVolume.clear();
  }
  known.entryId = entryId;
  known.systemTrash = true;
  known.state = EntryState::stored;
  known.restoreTarget.clear();
  known.thumbnailPath.reset();
  if (auto added = index_->add(known); !added.ok()) {
    reportFailure("list the system-trash photo " + quoted(trashed), added.error(), entryId);
    return;
  }
  EngineEvents::report(
      "trash_entry_adopted", EventLevel::warn,
      {{"entryId", entryId}, {"originalPath", known.originalPath}, {"placeKnown", placeKnown}, {"systemTrash", true}});
}

void TrashStore::dropRowsWithoutPhoto(const std::set<std::string>& behindLinks) {
  // Rows of an older index whose photos left the trash since: nothing to list.
  auto stored = index_->listStored();
  if (!stored.ok()) {
    reportFailure("read the trash index", stored.error());
    return;
  }
  for (const TrashEntry& entry : stored.value()) {
    // Behind a link nothing can be told: the entry stays.
    if (behindLinks.count(entry.entryId) != 0) continue;
    if (entry.systemTrash) {
      // An unplugged drive is not a gone photo.
      const bool driveThere = entry.originalVolume.empty() || isVolumeMounted(pathFromUtf8(entry.originalVolume));
      if (driveThere && !matchesRecord(pathFromUtf8(entry.trashPath), entry)) {
        forgetEntry(entry, "the system trash no longer holds the photo");
      }
      continue;
    }
    if (somethingAt(storedCopy(folder_, entry))) continue;
    // A copy renamed in its own folder (to a readable name) is still the copy.
    if (const auto renamed = onlyCopyIn(entryFolder(folder_, entry.entryId))) {
      check(index_->moveEntry(entry.entryId, entry.entryId, utf8Of(*renamed)), "list a copy under its new name",
            entry.entryId);
      continue;
    }
    forgetEntry(entry, "the trash no longer holds its copy");
  }
}

std::optional<fs::path> TrashStore::onlyCopyIn(const fs::path& folder) const {
  std::optional<fs::path> found;
  for (const FolderItem& item : itemsOf(folder)) {
    if (item.kind != FolderItem::Kind::file || isRecordName(item.name)) continue;
    if (found) return std::nullopt;
    found = folder / item.name;
  }
  return found;
}

void TrashStore::giveReadableNames(const std::set<std::string>& behindLinks) {
  // Rows an older version listed under names the wire cannot carry: they get readable ones, so the application
  // can list them and read their copies.
  auto stored = index_->listStored();
  if (!stored.ok()) {
    reportFailure("read the trash index", stored.error());
    return;
  }
  for (const TrashEntry& entry : stored.value()) {
    if (behindLinks.count(entry.entryId) != 0) continue;
    const fs::path copyName = storedCopy(folder_, entry).filename();
    const bool copyReadable = entry.systemTrash || isValidUtf8(utf8Of(copyName));
    if (isPlainEntryId(entry.entryId) && copyReadable) continue;
    std::string entryId = entry.entryId;
    if (!isPlainEntryId(entryId)) {
      const std::string fresh = freshEntryId();
      if (const std::error_code error = renameNoReplace(entryFolder(folder_, entryId), entryFolder(folder_, fresh))) {
        reportFailure("give the entry folder a readable name", describe(error), entryId);
        continue;
      }
      entryId = fresh;
    }
    fs::path trashPath = entry.systemTrash ? pathFromUtf8(entry.trashPath) : entryFolder(folder_, entryId) / copyName;
    if (!copyReadable) {
      const fs::path readable = firstFreeName(trashPath.parent_path() / pathFromUtf8(toValidUtf8(utf8Of(copyName))));
      if (const std::error_code error = renameNoReplace(trashPath, readable)) {
        reportFailure("give the trash copy " + quoted(trashPath) + " a readable name", describe(error), entryId);
      } else {
        trashPath = readable;
      }
    }
    check(index_->moveEntry(entry.entryId, entryId, utf8Of(trashPath)), "list an entry under a readable name",
          entry.entryId);
  }
}

void TrashStore::writeMissingRecords(const std::set<std::string>& behindLinks) {
  // Entries listed before records were kept get theirs now.
  auto stored = index_->listStored();
  if (!stored.ok()) {
    reportFailure("read the trash index", stored.error());
    return;
  }
  std::int64_t written = 0;
  for (const TrashEntry& entry : stored.value()) {
    // An application-trash entry keeps its record beside its copy, behind the link: nothing is written there.
    if (!entry.systemTrash && behindLinks.count(entry.entryId) != 0) continue;
    if (somethingAt(entryFolder(folder_, entry.entryId) / kEntryRecordName)) continue;
    if (entry.systemTrash) {
      if (auto error = makeFolder(entryFolder(folder_, entry.entryId))) {
        reportFailure("record an entry", describe(error), entry.entryId);
        continue;
      }
    }
    if (auto recorded = writeRecord(entry); recorded.ok()) {
      ++written;
    } else {
      reportFailure("record an entry", recorded.error(), entry.entryId);
    }
  }
  if (written > 0) EngineEvents::report("trash_records_written", EventLevel::info, {{"count", written}});
}

void TrashStore::sweepThumbnails() {
  auto rows = index_->listAll();
  if (!rows.ok()) {
    reportFailure("read the trash index", rows.error());
    return;
  }
  std::set<fs::path> thumbnails;
  for (const TrashEntry& entry : rows.value()) {
    if (entry.thumbnailPath) thumbnails.insert(pathFromUtf8(*entry.thumbnailPath));
  }
  // Thumbnails kept for entries that are gone: pictures of photos, never photos. A link among them goes as a
  // link; what it leads to stays.
  for (const FolderItem& item : itemsOf(folder_ / "thumbnails")) {
    const fs::path thumbnail = folder_ / "thumbnails" / item.name;
    if (thumbnails.count(thumbnail) == 0) removeQuietly(thumbnail);
  }
}

Fallible<Done> TrashStore::writeRecord(const TrashEntry& entry) {
  // Every step reaches the entry's folder through no link: a record is written nowhere else.
  const fs::path folder = entryFolder(folder_, entry.entryId);
  const fs::path update = folder / kEntryRecordUpdateName;
  std::error_code error = removeFile(update);
  if (error == std::errc::no_such_file_or_directory) error.clear();
  if (!error) error = writeNewFileDurably(update, encodeEntryRecord(entry));
  if (!error) error = replaceFile(update, folder / kEntryRecordName);
  if (error) {
    // Only a half-made update may be left; the next opening removes it.
    (void)removeFile(update);
    return Fallible<Done>::failure("cannot record the entry in " + quoted(folder) + ": " + describe(error));
  }
  flushFolder(folder);
  return Done{};
}

std::optional<TrashEntry> TrashStore::readRecord(const std::string& entryId) const {
  // Read through no link: a record swapped for one, or for anything but a small plain file, is none.
  std::string text;
  if (readSmallFile(entryFolder(folder_, entryId) / kEntryRecordName, kMaxRecordBytes, text)) return std::nullopt;
  auto entry = decodeEntryRecord(text);
  if (entry) entry->entryId = entryId;
  return entry;
}

void TrashStore::removeRecord(const std::string& entryId) {
  const fs::path folder = entryFolder(folder_, entryId);
  removeQuietly(folder / kEntryRecordUpdateName);
  removeQuietly(folder / kEntryRecordName);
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
  if (!entry.systemTrash) removeQuietly(storedCopy(folder_, entry));
  removeRecord(entry.entryId);
  removeQuietly(entryFolder(folder_, entry.entryId));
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
  // The entry's own record goes beside the row, so a lost index still finds the photo in the system trash.
  if (auto error = makeFolder(entryFolder(folder_, entry.entryId))) {
    check(index_->remove(entry.entryId), "drop the row of a move that did not start", entry.entryId);
    return Result::failure("cannot create " + quoted(entryFolder(folder_, entry.entryId)) + ": " + describe(error));
  }
  auto note = [this, &entry](const SystemTrashItem& item) -> Fallible<Done> {
    if (item.trashedFile.empty()) return Done{};
    auto noted = index_->setTrashPaths(entry.entryId, utf8Of(item.trashedFile), utf8Of(item.infoFile));
    if (!noted.ok()) return noted;
    TrashEntry planned = entry;
    planned.trashPath = utf8Of(item.trashedFile);
    planned.infoPath = utf8Of(item.infoFile);
    auto recorded = writeRecord(planned);
    if (recorded.ok()) step(TrashStep::systemTrashReserved);
    return recorded;
  };
  auto taken = systemTrash_->take(source, note);
  if (!taken.ok()) {
    // The photo did not move; the kept thumbnail stays for the application's trash, which may take it instead.
    check(index_->remove(entry.entryId), "drop the row of a refused move", entry.entryId);
    removeRecord(entry.entryId);
    removeQuietly(entryFolder(folder_, entry.entryId));
    return Result::failure(taken.error());
  }
  entry.trashPath = utf8Of(taken.value().trashedFile);
  entry.infoPath = utf8Of(taken.value().infoFile);
  step(TrashStep::systemTrashMoved);
  auto noted = index_->setTrashPaths(entry.entryId, entry.trashPath, entry.infoPath);
  if (noted.ok()) noted = writeRecord(entry);  // a system trash that named no place before the move
  auto stored = noted.ok() ? index_->markStored(entry.entryId) : noted;
  if (stored.ok()) {
    step(TrashStep::rowCommitted);
    return TrashedPhoto{entry.entryId, true, std::nullopt};
  }
  // Without a listed row the application would think the photo is still in place: bring it back.
  if (!renameNoReplace(taken.value().trashedFile, source)) {
    removeQuietly(taken.value().infoFile);
    removeRecord(entry.entryId);
    if (auto removed = index_->remove(entry.entryId); removed.ok()) {
      discardStoredFiles(entry);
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
  const fs::path folder = entryFolder(folder_, entry.entryId);
  const fs::path target = folder / pathFromUtf8(storedNameFor(utf8Of(source.filename())));
  entry.trashPath = utf8Of(target);
  // Drops the announced row and whatever was stored for it; the original was not touched.
  auto undo = [&](const std::string& message) {
    removeQuietly(target);
    check(index_->remove(entry.entryId), "drop the row of a move that failed", entry.entryId);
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
  // The record beside the copy, before the copy: whatever happens to the index, the copy can say whose it is.
  if (auto recorded = writeRecord(entry); !recorded.ok()) return undo(recorded.error());
  step(TrashStep::entryRecordWritten);

  std::error_code error = renameNoReplace(source, target);
  if (!error) {
    // One volume: the rename is the whole move.
    flushFolder(folder);
    flushFolder(source.parent_path());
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
    return undo(error ? "cannot verify the trash copy of " + quoted(source) + ": " + describe(error)
                      : "the trash copy of " + quoted(source) + " does not match the original");
  }
  step(TrashStep::copyVerified);
  if ((error = renameNoReplace(temporary, target))) {
    removeQuietly(temporary);
    return undo("cannot store the trash copy of " + quoted(source) + ": " + describe(error));
  }
  flushFolder(folder);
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
    discardStoredFiles(entry);
    return Result::failure(message);
  }
  flushFolder(source.parent_path());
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
        check(index_->setState(id, EntryState::stored), "list again an entry that could not be purged", id);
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
      flushFolder(target.parent_path());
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
    flushFolder(target.parent_path());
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
  const bool driveThere = entry.originalVolume.empty() || isVolumeMounted(pathFromUtf8(entry.originalVolume));

  auto forget = [&] {
    if (auto removed = index_->remove(entry.entryId); !removed.ok()) return Result::failure(removed.error());
    discardStoredFiles(entry);
    return Result(Restored{RestoreOutcome::gone, {}});
  };
  // A system-trash photo lies on its own drive: an unplugged drive is not a lost photo.
  if (entry.systemTrash && !driveThere) return Restored{RestoreOutcome::driveNotConnected, {}};
  // Nothing is taken out of a place that is none of the system trash's.
  if (entry.systemTrash && !inSystemTrashPlace(entry)) return forget();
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

  if (auto error = makeFolder(original.parent_path())) {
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
  removeRecord(entry.entryId);
  step(TrashStep::restoreCopyRemoved);
  if (auto removed = index_->remove(entry.entryId); removed.ok()) {
    discardStoredFiles(entry);
  } else {
    reportFailure("drop the row of a restored photo", removed.error(), entry.entryId);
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
