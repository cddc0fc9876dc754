// The freedesktop.org trash: the home trash for files on the volume of the
// data home, else $topdir/.Trash/$uid when $topdir/.Trash is a sticky
// folder, else $topdir/.Trash-$uid.
#pragma once

#ifndef _WIN32

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "trash/system_trash.h"

namespace zandel::engine::trash {

class FreedesktopTrash : public SystemTrash {
 public:
  // `dataHome` is $XDG_DATA_HOME; the home trash is its folder "Trash".
  FreedesktopTrash(std::filesystem::path dataHome, unsigned userId);

  // $XDG_DATA_HOME when set and absolute, else $HOME/.local/share.
  static std::filesystem::path defaultDataHome();

  bool canTake(const std::filesystem::path& file) override;
  Fallible<SystemTrashItem> take(const std::filesystem::path& file, const BeforeMove& beforeMove) override;
  // A file in "files" of the home trash or of a volume's trash ($topdir/.Trash/$uid or $topdir/.Trash-$uid, $topdir
  // a mount point), and its ".trashinfo" of the same name in "info" beside it.
  bool isOwnPlace(const SystemTrashItem& item) override;
  void dropUnfinishedRecord(const SystemTrashItem& item, const std::filesystem::path& original) override;

 private:
  struct Location {
    std::filesystem::path trashDir;
    // Where relative "Path" values count from; empty for the home trash, which records absolute paths.
    std::filesystem::path topdir;
  };

  bool volumeHasTrash(const std::filesystem::path& file, std::uint64_t device);
  std::optional<Location> prepare(const std::filesystem::path& file, std::uint64_t device, std::string& why);
  std::optional<std::uint64_t> homeTrashDevice() const;

  std::filesystem::path dataHome_;
  unsigned userId_;
  std::mutex cacheMutex_;
  std::map<std::uint64_t, bool> answerByDevice_;
};

}  // namespace zandel::engine::trash

#endif  // _WIN32
