// The application's own trash as it lies in the engine's data folder: each
// entry's folder (files/<entryId>/) with its copy and its record
// (entry_record.h), the temporaries (tmp/) and the entries' thumbnails
// (thumbnails/). Every step reaches them through no link (file_ops.h).
#pragma once

#include <optional>
#include <string>

#include "trash/fallible.h"
#include "trash/file_ops.h"
#include "trash/trash_entry.h"

namespace zandel::engine::trash {

class TrashFolder {
 public:
  // The folder as given: the paths in the index were written with it.
  explicit TrashFolder(fs::path folder) : path_(std::move(folder)) {}

  const fs::path& path() const { return path_; }
  fs::path files() const { return path_ / "files"; }
  fs::path temporaries() const { return path_ / "tmp"; }
  fs::path thumbnails() const { return path_ / "thumbnails"; }

  fs::path entryFolder(const std::string& entryId) const { return files() / pathFromUtf8(entryId); }

  // Where the row's copy lies: an application-trash copy always in its entry's own folder, whatever the row
  // says, so no purge or restore reaches elsewhere; a system-trash photo where the row says.
  fs::path storedCopy(const TrashEntry& entry) const;

  // Whether `path` is the row's own copy: in its entry's folder, or the file the system trash took for it.
  bool ownsPath(const TrashEntry& entry, const fs::path& path) const;

  // The link on the way to the folder of a row's files (its entry's own, or the system trash's): the folder was
  // swapped for one, and leads elsewhere. A system-trash purge touches none of those files and is no concern.
  std::optional<fs::path> linkBeforeFilesOf(const TrashEntry& entry) const;

  // Writes the entry's record in its folder, replacing the one there, and forces it to disk.
  Fallible<Done> writeRecord(const TrashEntry& entry) const;
  // The same for an entry whose folder was just made: the record is written in place, one flush. A record cut
  // short by a crash is no record (entry_record.h), and nothing was moved on its word yet.
  Fallible<Done> writeNewRecord(const TrashEntry& entry) const;
  // The record of the entry with that id (id and state left to the caller); none when there is no readable one.
  std::optional<TrashEntry> readRecord(const std::string& entryId) const;
  void removeRecord(const std::string& entryId) const;

  // Removes what the trash kept of an entry that left: its copy (application trash only), record, folder and
  // thumbnail.
  void discardStoredFiles(const TrashEntry& entry) const;

 private:
  fs::path path_;
};

}  // namespace zandel::engine::trash
