// File-system steps of the trash that the standard library does not offer
// with the guarantees the trash needs: durable copies, renames that never
// replace, volume roots. One implementation per platform.
//
// Every step that names a path reaches it without following links: the
// folders on its way are opened one at a time from the root, and a link among
// them (on Windows a symbolic link or a junction) is refused with an error
// that isLinkRefusal() recognises. The engine's paths are real paths (the scan
// resolves its roots, the engine its own folders), so a link on the way means
// the path now leads somewhere else than the place it named.
#pragma once

#include "text/path_text.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zandel::engine::trash {

namespace fs = std::filesystem;

// Copies `from` into the new file `to`, which must not exist yet, keeping the
// permissions and modification time, and forces the copy to disk. Nothing is
// left at `to` when it fails.
std::error_code copyFileDurably(const fs::path& from, const fs::path& to);

// The same copy, left to reach the disk in its own time: for a file that is no
// photo (a thumbnail), which a power cut may cost.
std::error_code copyFileLazily(const fs::path& from, const fs::path& to);

// Creates the file `path`, which must not exist yet (an existing one is
// reported as "already exists"), writes `content` and forces it to disk.
std::error_code writeNewFileDurably(const fs::path& path, std::string_view content);

// Sets `same` to whether the two files hold the same bytes. `copy` is read
// back from the disk rather than from the cache where the platform allows.
std::error_code compareFiles(const fs::path& original, const fs::path& copy, bool& same);

// Sets `covered` to whether `copy` holds nothing that `original` lacks: the
// same bytes, or the same beginning followed only by zeros (what a copy cut
// short leaves, the room it claimed first reading as zeros).
std::error_code compareCutShortCopy(const fs::path& original, const fs::path& copy, bool& covered);

// Renames a file without ever replacing what exists at `to`.
std::error_code renameNoReplace(const fs::path& from, const fs::path& to);

// Forces a folder's entries (a rename into it) to disk; a no-op where folders
// cannot be flushed.
std::error_code syncDirectory(const fs::path& folder);

bool isCrossDevice(const std::error_code& error);
bool isAlreadyExists(const std::error_code& error);
// The refusal of a path with a link on its way.
bool isLinkRefusal(const std::error_code& error);

// Why a step failed, in words; a link on the way says so.
inline std::string describe(const std::error_code& error) {
  return isLinkRefusal(error) ? "a folder on its way is a link" : error.message();
}

// The first part of `path`, from the root down to the path itself, that is a
// link; none when there is none or the path cannot be read that far.
std::optional<fs::path> firstLinkIn(const fs::path& path);

// Removes the file (never a folder) at `path`.
std::error_code removeFile(const fs::path& path);

// Renames the file `from` to `to`, replacing what is at `to` unless it is a
// folder: the last step of rewriting a small file of the trash's own.
std::error_code replaceFile(const fs::path& from, const fs::path& to);

// Reads the plain file `path` of at most `limit` bytes whole into `content`;
// a longer file is refused ("file too large").
std::error_code readSmallFile(const fs::path& path, std::size_t limit, std::string& content);

// One name in a folder and what it is, seen without following it.
struct FolderItem {
  enum class Kind { file, folder, link, other };
  fs::path name;
  Kind kind = Kind::other;
};

// The names in `folder` ("." and ".." left out).
std::error_code listFolder(const fs::path& folder, std::vector<FolderItem>& items);

// Removes the empty folder `folder`.
std::error_code removeEmptyFolder(const fs::path& folder);

// Creates `folder` and whatever is missing on its way.
std::error_code makeFolders(const fs::path& folder);

// Whether `path` names a plain file (links are not followed).
bool isPlainFile(const fs::path& path);

// A file's size and modification time (nanoseconds of the file clock, as
// the scan records them): enough to tell a photo from another file put at
// its place.
struct FileStamp {
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the plain file at `path` (links are not followed); none for
// anything else or when it cannot be read.
std::optional<FileStamp> stampOf(const fs::path& path);

// Whether the current user may create and remove entries in `folder`.
bool canChangeFolder(const fs::path& folder);

// The mount point (volume root) of the volume that holds the existing `path`.
std::optional<fs::path> volumeRootOf(const fs::path& path);

// Whether `root`, a former answer of volumeRootOf, is a mounted volume now.
bool isVolumeMounted(const fs::path& root);

// The first path in the folder of `wanted` at which nothing exists:
// `wanted` itself, then "stem (2).ext", "stem (3).ext", ...
fs::path firstFreeName(const fs::path& wanted);

// Whether `path` names one place by itself: absolute, ending in a name, and
// without "." or ".." on its way. A path read from a record or an index must
// be one before anything is put there.
bool isPlainAbsolutePath(const fs::path& path);

// 32 random hexadecimal digits.
std::string randomHexId();

std::int64_t nowSeconds();

}  // namespace zandel::engine::trash
