// One row of the trash index. Paths are UTF-8, as they travel to the application.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zandel::engine::trash {

// Every step that changes files is announced by the row's state before the
// first file is touched, so opening the store can finish or undo it. Only
// stored rows are listed.
enum class EntryState { pending = 0, stored = 1, purging = 2, restoring = 3 };

struct TrashEntry {
  std::string entryId;
  std::string originalPath;
  // The stored copy: in the application's trash, or the file inside the system trash.
  std::string trashPath;
  std::int64_t trashedAt = 0;  // seconds since the Unix epoch
  std::optional<std::string> thumbnailPath;
  bool systemTrash = false;
  // The system trash's own record of the item (.trashinfo, $I file); "" otherwise.
  std::string infoPath;
  // Mount point or volume root of the original's folder, to tell an unplugged drive from a lost file.
  std::string originalVolume;
  // The photo as it was trashed, so a restore or a recovery can tell it from another file at the same
  // place; -1 when unknown (rows written before they were recorded).
  std::int64_t sizeBytes = -1;
  std::int64_t modifiedNs = 0;
  // Set while a restore is under way: where the photo is being put back.
  std::string restoreTarget;
  EntryState state = EntryState::stored;
};

}  // namespace zandel::engine::trash
