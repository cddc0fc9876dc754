#include "trash/trash_folder.h"

#include "trash/entry_record.h"
#include "trash/trash_common.h"

namespace zandel::engine::trash {
namespace {

// Far more than a record of the longest paths takes; a larger file at its name is no record.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

// A path that cannot be resolved is compared as written; only removals through no link follow from the answer.
bool isWithin(const fs::path& path, const fs::path& folder) {
  std::error_code ignored;
  const fs::path relative =
      fs::weakly_canonical(path, ignored).lexically_relative(fs::weakly_canonical(folder, ignored));
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

}  // namespace

fs::path TrashFolder::storedCopy(const TrashEntry& entry) const {
  const fs::path recorded = pathFromUtf8(entry.trashPath);
  return entry.systemTrash ? recorded : entryFolder(entry.entryId) / recorded.filename();
}

std::optional<fs::path> TrashFolder::linkBeforeFilesOf(const TrashEntry& entry) const {
  if (entry.systemTrash && (entry.trashPath.empty() || entry.state == EntryState::purging)) return std::nullopt;
  return firstLinkIn(storedCopy(entry).parent_path());
}

bool TrashFolder::ownsPath(const TrashEntry& entry, const fs::path& path) const {
  return entry.systemTrash ? path == pathFromUtf8(entry.trashPath) : isWithin(path, entryFolder(entry.entryId));
}

Fallible<Done> TrashFolder::writeRecord(const TrashEntry& entry) const {
  // Every step reaches the entry's folder through no link: a record is written nowhere else.
  const fs::path folder = entryFolder(entry.entryId);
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

Fallible<Done> TrashFolder::writeNewRecord(const TrashEntry& entry) const {
  const fs::path folder = entryFolder(entry.entryId);
  const std::error_code error = writeNewFileDurably(folder / kEntryRecordName, encodeEntryRecord(entry));
  if (isAlreadyExists(error)) return writeRecord(entry);
  if (error) return Fallible<Done>::failure("cannot record the entry in " + quoted(folder) + ": " + describe(error));
  // The file's own flush makes its name last with it on the journalling file systems the trash lies on.
  return Done{};
}

std::optional<TrashEntry> TrashFolder::readRecord(const std::string& entryId) const {
  // Read through no link: a record swapped for one, or for anything but a small plain file, is none.
  std::string text;
  if (readSmallFile(entryFolder(entryId) / kEntryRecordName, kMaxRecordBytes, text)) return std::nullopt;
  auto entry = decodeEntryRecord(text);
  if (entry) entry->entryId = entryId;
  return entry;
}

void TrashFolder::removeRecord(const std::string& entryId) const {
  const fs::path folder = entryFolder(entryId);
  removeQuietly(folder / kEntryRecordUpdateName);
  removeQuietly(folder / kEntryRecordName);
}

void TrashFolder::discardStoredFiles(const TrashEntry& entry) const {
  if (!entry.systemTrash) removeQuietly(storedCopy(entry));
  removeRecord(entry.entryId);
  removeQuietly(entryFolder(entry.entryId));
  if (entry.thumbnailPath) {
    const fs::path thumbnail = pathFromUtf8(*entry.thumbnailPath);
    if (thumbnail.parent_path() == thumbnails()) removeQuietly(thumbnail);
  }
}

}  // namespace zandel::engine::trash
