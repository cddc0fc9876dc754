// What the trash store and its recovery share: reports of what the trash does
// on its own and of failures nobody can be told of, file steps whose failure
// is reported rather than returned, and the rules for ids, names and places
// read from records and rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "trash/fallible.h"
#include "trash/file_ops.h"
#include "trash/system_trash.h"
#include "trash/trash_entry.h"
#include "trash/trash_index.h"

namespace zandel::engine::trash {

std::string quoted(const fs::path& path);

// A look only: what is done next goes through no link and refuses what it must.
bool somethingAt(const fs::path& path);

// Why a path with a link on its way is refused (it would lead out of the folder it names); none without one.
std::optional<std::string> linkRefusal(const fs::path& path);

// A failure the caller cannot be told of (the step it belongs to goes on or is retried at the next
// opening): reported, never swallowed.
void reportFailure(const std::string& action, const std::string& error, const std::string& entryId = {});

template <typename T>
void check(const Fallible<T>& result, const std::string& action, const std::string& entryId) {
  if (!result.ok()) reportFailure(action, result.error(), entryId);
}

void reportRecovered(const TrashEntry& entry, const char* step, const char* outcome);
void reportSwept(const fs::path& path, const std::string& why);
void reportKept(const fs::path& path, const std::string& why);

void flushFolder(const fs::path& folder);

// Removes a file or an empty folder that is known to be no photo (or a spare one), following no link;
// "nothing there" is no failure.
void removeQuietly(const fs::path& path);

// The items of one of the trash's own folders, read through no link; a folder that cannot be read is reported
// and taken as empty, so nothing in it is touched.
std::vector<FolderItem> itemsOf(const fs::path& folder);

bool sameBytes(const fs::path& first, const fs::path& second);

// Whether the file at `path` is still the photo the row recorded. A row that recorded no size matches no file:
// any file of the system trash would do for it.
bool matchesRecord(const fs::path& path, const TrashEntry& entry);

// Whether the volume the entry's photo came from is connected (a system-trash photo lies in that volume's trash);
// always when no volume was recorded.
bool driveConnected(const TrashEntry& entry);

// Whether a system-trash row names a file of the system trash itself and that file's record
// (SystemTrash::isOwnPlace); never without a system trash.
bool inSystemTrashPlace(SystemTrash* systemTrash, const TrashEntry& entry);

// A temporary beside the photo's place for a copy that is not verified yet. Short, so a photo whose
// name is as long as a name can be still has room for it.
fs::path restoreTemporary(const fs::path& original, const std::string& entryId);
// Where versions before the short name put it.
fs::path longRestoreTemporary(const fs::path& original, const std::string& entryId);

// An id that can name an entry's folder and travel on the wire: one plain name in UTF-8.
bool isPlainEntryId(const std::string& id);

// The name under which an entry whose place is not known is listed: the last part of what its record says, or
// else the name of the file it keeps.
std::string nameToListUnder(const std::string& recorded, const fs::path& file);

// An entry id no row has yet.
std::string freshEntryId(TrashIndex& index);

}  // namespace zandel::engine::trash
