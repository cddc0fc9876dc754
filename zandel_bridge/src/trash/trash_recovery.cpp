#include "trash/trash_recovery.h"

#include <map>

#include "events/engine_events.h"
#include "trash/entry_record.h"
#include "trash/file_ops.h"
#include "trash/folder_visit.h"
#include "trash/trash_common.h"
#include "wire/utf8.h"

namespace zandel::engine::trash {
namespace {

std::map<std::string, TrashEntry> byId(const std::vector<TrashEntry>& entries) {
  std::map<std::string, TrashEntry> found;
  for (const TrashEntry& entry : entries) found.emplace(entry.entryId, entry);
  return found;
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

}  // namespace

void TrashRecovery::run(const std::optional<KeptAsideIndex>& keptAside) {
  const FolderVisit visit;
  std::vector<TrashEntry> hints;
  if (keptAside) {
    EngineEvents::report("trash_index_kept_aside", EventLevel::warn,
                         {{"keptAs", utf8Of(keptAside->keptAs)},
                          {"reason", keptAside->reason},
                          {"readableRows", static_cast<std::int64_t>(keptAside->readableRows.size())}});
    hints = keptAside->readableRows;
  }
  auto rows = index_.listAll();
  if (!rows.ok()) {
    // Without the rows nothing can be told apart: everything stays as it is.
    reportFailure("read the trash index", rows.error());
    return;
  }
  // A row whose files lie behind a link is neither finished, undone nor dropped: nothing is followed, the entry
  // stays listed (a restore or purge refuses the link and says so), and the link is reported.
  std::set<std::string> behindLinks;
  for (const TrashEntry& entry : rows.value()) {
    const auto link = folder_.linkBeforeFilesOf(entry);
    if (!link) continue;
    behindLinks.insert(entry.entryId);
    if (entry.state != EntryState::stored) {
      check(index_.setState(entry.entryId, EntryState::stored), "list an entry whose files lie behind a link",
            entry.entryId);
    }
    EngineEvents::report("trash_link_refused", EventLevel::warn,
                         {{"entryId", entry.entryId},
                          {"originalPath", entry.originalPath},
                          {"link", utf8Of(*link)},
                          {"reason", "a folder on the way to the entry's files is a link: never followed"}});
  }
  // A photo of the system trash on a drive that is not connected can be told of only once it is: its row waits.
  // A row that says the system trash holds the photo at a place that is none of its own is not believed: nothing
  // there is moved or removed on its word, and it is no entry.
  std::set<std::string> leftAlone;
  for (const TrashEntry& entry : rows.value()) {
    if (!entry.systemTrash || entry.trashPath.empty() || !systemTrash_) continue;
    if (!driveConnected(entry)) {
      if (entry.state != EntryState::purging) leftAlone.insert(entry.entryId);
      continue;
    }
    if (inSystemTrashPlace(systemTrash_, entry)) continue;
    leftAlone.insert(entry.entryId);
    forgetEntry(entry, "its record names no place in the system trash");
  }
  // Temporaries first, while the rows and records still say whose they are.
  settleTemporaries(rows.value(), hints);
  // This process holds the data folder's lock, so every unfinished row is a
  // step a crash interrupted, never one in flight elsewhere.
  for (const TrashEntry& entry : rows.value()) {
    if (behindLinks.count(entry.entryId) != 0 || leftAlone.count(entry.entryId) != 0) continue;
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
        if (!entry.systemTrash && folder_.ownsPath(entry, pathFromUtf8(entry.trashPath))) {
          const fs::path copy = folder_.storedCopy(entry);
          if (const std::error_code error = removeFile(copy); error && error != std::errc::no_such_file_or_directory) {
            // Try again next time rather than leave a copy without its row.
            reportFailure("finish purging " + quoted(copy), describe(error), entry.entryId);
            break;
          }
        }
        folder_.removeRecord(entry.entryId);
        if (auto removed = index_.remove(entry.entryId); removed.ok()) {
          folder_.discardStoredFiles(entry);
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

void TrashRecovery::forgetEntry(const TrashEntry& entry, const std::string& why) {
  folder_.removeRecord(entry.entryId);
  if (auto removed = index_.remove(entry.entryId); !removed.ok()) {
    reportFailure("drop an entry: " + why, removed.error(), entry.entryId);
    return;
  }
  folder_.discardStoredFiles(entry);
  EngineEvents::report("trash_entry_dropped", EventLevel::info,
                       {{"entryId", entry.entryId}, {"originalPath", entry.originalPath}, {"reason", why}});
}

void TrashRecovery::recoverMoveIn(const TrashEntry& entry) {
  // Until a row is stored the original is never deleted, so either the move
  // completed (the photo is only in the trash: keep it) or the original is
  // still there (drop the copy, when it is one).
  const fs::path stored = pathFromUtf8(entry.trashPath);
  const fs::path original = pathFromUtf8(entry.originalPath);
  const bool copyThere = somethingAt(stored);
  if (copyThere && !somethingAt(original)) {
    check(index_.markStored(entry.entryId), "list a photo whose move finished", entry.entryId);
    reportRecovered(entry, "move_in", "finished");
    return;
  }
  if (copyThere) {
    // Only a copy of our own that matches the original goes; anything else stays listed: a duplicate, never a loss.
    if (!folder_.ownsPath(entry, stored) || !sameBytes(original, stored)) {
      check(index_.markStored(entry.entryId), "list a copy kept beside its original", entry.entryId);
      reportRecovered(entry, "move_in", "kept_both");
      return;
    }
    if (const std::error_code error = removeFile(stored)) {
      // Try again next time rather than leave a row without its copy.
      reportFailure("undo a move into the trash", quoted(stored) + ": " + describe(error), entry.entryId);
      return;
    }
  }
  folder_.removeRecord(entry.entryId);
  if (auto removed = index_.remove(entry.entryId); !removed.ok()) {
    reportFailure("undo a move into the trash", removed.error(), entry.entryId);
    return;
  }
  folder_.discardStoredFiles(entry);
  reportRecovered(entry, "move_in", "undone");
}

void TrashRecovery::recoverSystemMove(const TrashEntry& entry) {
  auto forget = [&] {
    folder_.removeRecord(entry.entryId);
    if (auto removed = index_.remove(entry.entryId); !removed.ok()) {
      reportFailure("undo a move into the system trash", removed.error(), entry.entryId);
      return;
    }
    folder_.discardStoredFiles(entry);
    reportRecovered(entry, "system_move", "undone");
  };
  if (entry.trashPath.empty()) {
    // The system trash had not chosen a place: the photo never left.
    forget();
    return;
  }
  const fs::path trashed = pathFromUtf8(entry.trashPath);
  if (matchesRecord(trashed, entry)) {
    check(index_.markStored(entry.entryId), "list a photo the system trash took", entry.entryId);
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

void TrashRecovery::recoverRestore(const TrashEntry& entry) {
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
    if (!folder_.ownsPath(entry, stored)) {
      check(index_.setState(entry.entryId, EntryState::stored), "list a photo whose restore stopped", entry.entryId);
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
    check(index_.setState(entry.entryId, EntryState::stored), "list a photo whose restore stopped", entry.entryId);
    reportRecovered(entry, "restore", "undone");
    return;
  }
  if (entry.systemTrash && !entry.infoPath.empty()) removeQuietly(pathFromUtf8(entry.infoPath));
  folder_.removeRecord(entry.entryId);
  if (auto removed = index_.remove(entry.entryId); !removed.ok()) {
    reportFailure("finish a restore", removed.error(), entry.entryId);
    return;
  }
  folder_.discardStoredFiles(entry);
  reportRecovered(entry, "restore", "finished");
}

void TrashRecovery::settleTemporaries(const std::vector<TrashEntry>& rows, const std::vector<TrashEntry>& hints) {
  // A temporary copy belongs to a move into the trash that was cut short; it
  // goes only when the photo it was made from is still at its place.
  const auto rowsById = byId(rows);
  const auto hintsById = byId(hints);
  for (const FolderItem& item : itemsOf(folder_.temporaries())) {
    const fs::path temporary = folder_.temporaries() / item.name;
    if (item.kind != FolderItem::Kind::file) {
      reportKept(temporary, "not a plain file: never followed, left for a person to look at");
      continue;
    }
    std::string entryId = utf8Of(temporary.filename());
    if (temporary.extension() == ".part") entryId = utf8Of(temporary.stem());
    std::optional<TrashEntry> known;
    if (auto row = rowsById.find(entryId); row != rowsById.end()) {
      known = row->second;
    } else if (auto record = folder_.readRecord(entryId)) {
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
    const fs::path folder = folder_.entryFolder(entryId);
    fs::path target = folder / pathFromUtf8(storedNameFor(utf8Of(temporary.filename())));
    if (known && !known->systemTrash && !known->trashPath.empty() &&
        pathFromUtf8(known->trashPath).parent_path() == folder) {
      target = pathFromUtf8(known->trashPath);
    }
    std::error_code moved = makeFolders(folder);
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

void TrashRecovery::adoptOrSweepFolders(const std::vector<TrashEntry>& hints) {
  auto rows = index_.listAll();
  if (!rows.ok()) {
    reportFailure("read the trash index", rows.error());
    return;
  }
  const auto rowsById = byId(rows.value());
  const auto hintsById = byId(hints);
  std::set<std::string> seen;
  for (const FolderItem& item : itemsOf(folder_.files())) {
    fs::path folder = folder_.files() / item.name;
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
    std::optional<TrashEntry> known = folder_.readRecord(entryId);
    if (!known) {
      if (auto hint = hintsById.find(entryId); hint != hintsById.end()) known = hint->second;
    }
    if (!isPlainEntryId(entryId)) {
      // A name the wire cannot carry is no id: the entry takes a fresh one, and its folder that name.
      const std::string fresh = freshEntryId(index_);
      if (const std::error_code error = renameNoReplace(folder, folder_.entryFolder(fresh))) {
        reportFailure("give the entry folder " + quoted(folder) + " a readable name", describe(error));
        continue;
      }
      entryId = fresh;
      folder = folder_.entryFolder(fresh);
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
      folder_.removeRecord(entryId);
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
      folder_.removeRecord(entryId);
      removeQuietly(folder);
      reportSwept(copy, "a copy of a photo still at its place");
      continue;
    }
    adoptCopy(entryId, copy, known);
  }
  // Photos in the system trash known only from a damaged index.
  for (const auto& [entryId, hint] : hintsById) {
    if (!hint.systemTrash || seen.count(entryId) != 0 || rowsById.count(entryId) != 0) continue;
    adoptSystemPhoto(isPlainEntryId(entryId) ? entryId : freshEntryId(index_), hint);
  }
}

void TrashRecovery::adoptCopy(const std::string& entryId, fs::path copy, std::optional<TrashEntry> known) {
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
  for (const FolderItem& item : itemsOf(folder_.thumbnails())) {
    if (item.kind == FolderItem::Kind::file && item.name.stem() == pathFromUtf8(entryId)) {
      entry.thumbnailPath = utf8Of(folder_.thumbnails() / item.name);
    }
  }
  if (auto added = index_.add(entry); !added.ok()) {
    reportFailure("list the trash copy " + quoted(copy), added.error(), entryId);
    return;
  }
  if (!known) check(folder_.writeRecord(entry), "record the adopted copy", entryId);
  EngineEvents::report(
      "trash_entry_adopted", EventLevel::warn,
      {{"entryId", entryId}, {"originalPath", entry.originalPath}, {"placeKnown", placeKnown}, {"systemTrash", false}});
}

void TrashRecovery::adoptSystemPhoto(const std::string& entryId, TrashEntry known) {
  const fs::path trashed = pathFromUtf8(known.trashPath);
  if (!driveConnected(known)) {
    // Nothing can be told of the photo while its drive is away: the record waits for an opening with the drive.
    reportKept(folder_.entryFolder(entryId), "the drive of its photo is not connected");
    return;
  }
  const bool ownPlace = !known.trashPath.empty() && inSystemTrashPlace(systemTrash_, known);
  if (!ownPlace || !matchesRecord(trashed, known)) {
    // Restored or emptied in the system trash since, or never there: nothing of the photo is here to list. A move
    // that never happened (its row lost with the power) may have left the system trash's record of it.
    if (ownPlace && systemTrash_ && isPlainAbsolutePath(pathFromUtf8(known.originalPath))) {
      systemTrash_->dropUnfinishedRecord(SystemTrashItem{trashed, pathFromUtf8(known.infoPath)},
                                         pathFromUtf8(known.originalPath));
    }
    const bool hadRecord = somethingAt(folder_.entryFolder(entryId) / kEntryRecordName);
    folder_.removeRecord(entryId);
    removeQuietly(folder_.entryFolder(entryId));
    if (hadRecord) {
      reportSwept(folder_.entryFolder(entryId), ownPlace ? "the system trash no longer holds the photo"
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
  if (auto added = index_.add(known); !added.ok()) {
    reportFailure("list the system-trash photo " + quoted(trashed), added.error(), entryId);
    return;
  }
  EngineEvents::report(
      "trash_entry_adopted", EventLevel::warn,
      {{"entryId", entryId}, {"originalPath", known.originalPath}, {"placeKnown", placeKnown}, {"systemTrash", true}});
}

void TrashRecovery::dropRowsWithoutPhoto(const std::set<std::string>& behindLinks) {
  // Rows of an older index whose photos left the trash since: nothing to list.
  auto stored = index_.listStored();
  if (!stored.ok()) {
    reportFailure("read the trash index", stored.error());
    return;
  }
  for (const TrashEntry& entry : stored.value()) {
    // Behind a link nothing can be told: the entry stays.
    if (behindLinks.count(entry.entryId) != 0) continue;
    if (entry.systemTrash) {
      // An unplugged drive is not a gone photo.
      if (driveConnected(entry) && !matchesRecord(pathFromUtf8(entry.trashPath), entry)) {
        forgetEntry(entry, "the system trash no longer holds the photo");
      }
      continue;
    }
    if (somethingAt(folder_.storedCopy(entry))) continue;
    // A copy renamed in its own folder (to a readable name) is still the copy.
    if (const auto renamed = onlyCopyIn(folder_.entryFolder(entry.entryId))) {
      check(index_.moveEntry(entry.entryId, entry.entryId, utf8Of(*renamed)), "list a copy under its new name",
            entry.entryId);
      continue;
    }
    forgetEntry(entry, "the trash no longer holds its copy");
  }
}

std::optional<fs::path> TrashRecovery::onlyCopyIn(const fs::path& folder) const {
  std::optional<fs::path> found;
  for (const FolderItem& item : itemsOf(folder)) {
    if (item.kind != FolderItem::Kind::file || isRecordName(item.name)) continue;
    if (found) return std::nullopt;
    found = folder / item.name;
  }
  return found;
}

void TrashRecovery::giveReadableNames(const std::set<std::string>& behindLinks) {
  // Rows an older version listed under names the wire cannot carry: they get readable ones, so the application
  // can list them and read their copies.
  auto stored = index_.listStored();
  if (!stored.ok()) {
    reportFailure("read the trash index", stored.error());
    return;
  }
  for (const TrashEntry& entry : stored.value()) {
    if (behindLinks.count(entry.entryId) != 0) continue;
    const fs::path copyName = folder_.storedCopy(entry).filename();
    const bool copyReadable = entry.systemTrash || isValidUtf8(utf8Of(copyName));
    if (isPlainEntryId(entry.entryId) && copyReadable) continue;
    std::string entryId = entry.entryId;
    if (!isPlainEntryId(entryId)) {
      const std::string fresh = freshEntryId(index_);
      if (const std::error_code error = renameNoReplace(folder_.entryFolder(entryId), folder_.entryFolder(fresh))) {
        reportFailure("give the entry folder a readable name", describe(error), entryId);
        continue;
      }
      entryId = fresh;
    }
    fs::path trashPath = entry.systemTrash ? pathFromUtf8(entry.trashPath) : folder_.entryFolder(entryId) / copyName;
    if (!copyReadable) {
      const fs::path readable = firstFreeName(trashPath.parent_path() / pathFromUtf8(toValidUtf8(utf8Of(copyName))));
      if (const std::error_code error = renameNoReplace(trashPath, readable)) {
        reportFailure("give the trash copy " + quoted(trashPath) + " a readable name", describe(error), entryId);
      } else {
        trashPath = readable;
      }
    }
    check(index_.moveEntry(entry.entryId, entryId, utf8Of(trashPath)), "list an entry under a readable name",
          entry.entryId);
  }
}

void TrashRecovery::writeMissingRecords(const std::set<std::string>& behindLinks) {
  // Entries listed before records were kept get theirs now.
  auto stored = index_.listStored();
  if (!stored.ok()) {
    reportFailure("read the trash index", stored.error());
    return;
  }
  std::int64_t written = 0;
  for (const TrashEntry& entry : stored.value()) {
    // An application-trash entry keeps its record beside its copy, behind the link: nothing is written there.
    if (!entry.systemTrash && behindLinks.count(entry.entryId) != 0) continue;
    if (somethingAt(folder_.entryFolder(entry.entryId) / kEntryRecordName)) continue;
    if (entry.systemTrash) {
      if (auto error = makeFolders(folder_.entryFolder(entry.entryId))) {
        reportFailure("record an entry", describe(error), entry.entryId);
        continue;
      }
    }
    if (auto recorded = folder_.writeRecord(entry); recorded.ok()) {
      ++written;
    } else {
      reportFailure("record an entry", recorded.error(), entry.entryId);
    }
  }
  if (written > 0) EngineEvents::report("trash_records_written", EventLevel::info, {{"count", written}});
}

void TrashRecovery::sweepThumbnails() {
  auto rows = index_.listAll();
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
  for (const FolderItem& item : itemsOf(folder_.thumbnails())) {
    const fs::path thumbnail = folder_.thumbnails() / item.name;
    if (thumbnails.count(thumbnail) == 0) removeQuietly(thumbnail);
  }
}

}  // namespace zandel::engine::trash
