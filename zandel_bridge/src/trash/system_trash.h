// The operating system's trash: the freedesktop.org trash on Linux, the
// Recycle Bin on Windows. It only moves files in; the trash store puts them
// back and keeps the index.
#pragma once

#include <filesystem>
#include <functional>

#include "trash/fallible.h"

namespace zandel::engine::trash {

struct SystemTrashItem {
  std::filesystem::path trashedFile;  // where the photo lies now
  std::filesystem::path infoFile;     // the trash's record of it, removed when the photo leaves
};

class SystemTrash {
 public:
  virtual ~SystemTrash() = default;

  // Whether the trash of the file's own volume takes it by a rename. Fast,
  // never fails: any problem answers false.
  virtual bool canTake(const std::filesystem::path& file) = 0;

  // Called once the trash knows where the file will go and before it moves,
  // so the caller can write that down first; a failure stops the move.
  using BeforeMove = std::function<Fallible<Done>(const SystemTrashItem&)>;

  // Moves the file into the trash. On failure the file is untouched and the
  // message says why the trash refused it. Where the place is not known
  // before the move, `beforeMove` gets an empty item.
  virtual Fallible<SystemTrashItem> take(const std::filesystem::path& file, const BeforeMove& beforeMove) = 0;

  // Whether `item` names a file in one of this trash's own folders of
  // trashed files, and its record where this trash keeps the record of that
  // file. A record or an index row that names anything else is not believed:
  // nothing is moved out of or removed at a place this denies. A trash that
  // cannot tell believes none.
  virtual bool isOwnPlace(const SystemTrashItem& item) {
    (void)item;
    return false;
  }

  // After a crash during take: removes the record the trash may have written
  // at `item` for `original` when the file never moved there. A record of
  // another item at that name is left alone.
  virtual void dropUnfinishedRecord(const SystemTrashItem& item, const std::filesystem::path& original) {
    (void)item;
    (void)original;
  }
};

}  // namespace zandel::engine::trash
