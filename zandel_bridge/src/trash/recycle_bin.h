// The Windows Recycle Bin, through the shell's file operation. A file that
// the bin would not keep is refused, never deleted for good.
#pragma once

#ifdef _WIN32

#include <map>
#include <mutex>
#include <string>

#include "trash/system_trash.h"

namespace zandel::engine::trash {

class RecycleBin : public SystemTrash {
 public:
  bool canTake(const std::filesystem::path& file) override;
  Fallible<SystemTrashItem> take(const std::filesystem::path& file, const BeforeMove& beforeMove) override;
  // A "$R" file in a user's folder of "$Recycle.Bin" at the top of a volume, and its "$I" record beside it.
  bool isOwnPlace(const SystemTrashItem& item) override;

 private:
  std::mutex cacheMutex_;
  std::map<std::wstring, bool> answerByVolume_;
};

}  // namespace zandel::engine::trash

#endif  // _WIN32
