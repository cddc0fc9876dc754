// What must hold of a trash after any crash and reopening: every photo
// exactly once in a place it can be had back from (its folder, or a listed
// entry), and the index agreeing with the files.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "trash/trash_store.h"

namespace zandel::engine::trash::testing {

struct TrashWorld {
  std::filesystem::path photos;     // the folder the photos come from
  std::filesystem::path trash;      // the store's folder
  std::filesystem::path homeTrash;  // the system trash's folder; empty when there is none
};

// Names of places where each content lies: the photos folder's files and the
// listed entries. `contents` maps a photo's bytes to its name.
::testing::AssertionResult everyPhotoOnce(TrashStore& store, const TrashWorld& world,
                                          const std::map<std::string, std::string>& contents, bool mayBeGone = false);
// The same where only the photos named in `mayBeGone` (those purged) may be gone.
::testing::AssertionResult everyPhotoOnce(TrashStore& store, const TrashWorld& world,
                                          const std::map<std::string, std::string>& contents,
                                          const std::set<std::string>& mayBeGone);

// The index agrees with the files: each listed copy exists, no file of the
// trash or the system trash lacks its row, no temporary is left.
::testing::AssertionResult indexAgreesWithFiles(TrashStore& store, const TrashWorld& world);

}  // namespace zandel::engine::trash::testing
