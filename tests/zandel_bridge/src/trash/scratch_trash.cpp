/*
 * Derives the trash's locations from one scratch folder, so the opened store and the TrashWorld
 * that describes it agree on where files lie, and writes photos that can be told apart by content.
 */
#include "scratch_trash.h"

#include <unistd.h>

#include "photo_files.h"
#include "trash/freedesktop_trash.h"

namespace zandel::engine::trash::testing {

std::filesystem::path scratchDataHome(const ScratchFolder& scratch) { return scratch / "home/.local/share"; }

Fallible<std::unique_ptr<TrashStore>> openScratchTrash(const ScratchFolder& scratch) {
  return TrashStore::open(scratch / "data", std::make_unique<FreedesktopTrash>(scratchDataHome(scratch), ::getuid()));
}

TrashWorld scratchTrashWorld(const ScratchFolder& scratch, std::filesystem::path photos) {
  return TrashWorld{std::move(photos), scratch / "data/trash", scratchDataHome(scratch) / "Trash"};
}

std::map<std::string, std::string> writeNumberedPhotos(const std::filesystem::path& folder, int count, std::size_t size,
                                                       std::size_t growth) {
  std::map<std::string, std::string> contents;
  for (int i = 0; i < count; ++i) {
    const std::string name = "IMG_" + std::to_string(i) + ".jpg";
    std::string bytes = "photo " + std::to_string(i) + " ";
    // The number in the prefix keeps photos distinct when the fill letter repeats after 26. With
    // size 100 and growth 10, photo 2 is "photo 2 " plus 112 times 'c', 120 bytes in all. The
    // length must leave room for the prefix, as resize would cut it.
    bytes.resize(size + static_cast<std::size_t>(i) * growth, static_cast<char>('a' + i % 26));
    writeBytes(folder / name, bytes);
    contents[bytes] = name;
  }
  return contents;
}

}  // namespace zandel::engine::trash::testing
