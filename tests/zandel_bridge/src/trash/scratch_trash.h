// The trash the tests open in a scratch folder: the store's data in "data"
// and a system trash of its own in the data home "home/.local/share".
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "scratch_folder.h"
#include "trash/trash_store.h"
#include "trash_consistency.h"

namespace zandel::engine::trash::testing {

std::filesystem::path scratchDataHome(const ScratchFolder& scratch);
Fallible<std::unique_ptr<TrashStore>> openScratchTrash(const ScratchFolder& scratch);
// That trash's world, with the photos in `photos`.
TrashWorld scratchTrashWorld(const ScratchFolder& scratch, std::filesystem::path photos);

// `count` photos IMG_<i>.jpg of distinct bytes in `folder`, the i-th
// `size + i * growth` bytes long: each one's bytes mapped to its name.
std::map<std::string, std::string> writeNumberedPhotos(const std::filesystem::path& folder, int count, std::size_t size,
                                                       std::size_t growth);

}  // namespace zandel::engine::trash::testing
