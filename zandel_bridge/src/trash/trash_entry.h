// One row of the trash index. Paths are UTF-8, as they travel to the application.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zandel::engine::trash {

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
};

}  // namespace zandel::engine::trash
