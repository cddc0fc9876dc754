// Finds the photo files below the scan's roots.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "photo/file_type.h"
#include "wire/file_type_set.h"

namespace zandel::engine {

struct FoundFile {
  // The path's native text: a std::filesystem::path also keeps each of its
  // parts, several times the memory over a million files.
  std::filesystem::path::string_type nativePath;
  std::filesystem::path path() const { return nativePath; }
  std::size_t root = 0;  // index of the root it was found under
  FileType type = FileType::jpeg;
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds of the file clock
  // Stored online only (a cloud placeholder): reading it would download it.
  bool cloudOnly = false;
};

struct WalkOptions {
  bool includeSubfolders = true;
  FileTypeSet fileTypes = FileTypeSet::all();
  // Folders never entered (the engine's own data folder).
  std::vector<std::filesystem::path> excludedFolders;
};

struct WalkResult {
  std::vector<FoundFile> files;
  // Links met where a photo or a folder to scan could be: never followed.
  std::vector<std::filesystem::path> links;
};

// Walks every root in order, from its real path (a root that is itself a
// link is the person's choice and is resolved). Below the roots no link is
// followed: a link to a photo or a folder is listed in `links`, so every photo
// found lies inside the chosen folders. Each folder is visited once, and a
// file with several names (hard links) is found once, under the first name
// reached. Unreadable folders, hidden entries and missing roots are skipped.
// `onFound` runs after each photo found, with the running count. Returns early
// when `cancelled` turns true.
WalkResult walkRoots(const std::vector<std::filesystem::path>& roots, const WalkOptions& options,
                     const std::atomic<bool>& cancelled, const std::function<void(std::size_t found)>& onFound = {});

}  // namespace zandel::engine
