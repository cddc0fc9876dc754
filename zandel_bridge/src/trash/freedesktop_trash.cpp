#ifndef _WIN32

#include "trash/freedesktop_trash.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "events/engine_events.h"
#include "trash/file_ops.h"

namespace zandel::engine::trash {
namespace {

// A folder the trash may use: a real folder (not a link) of this user, made private when new.
bool ensurePrivateFolder(const fs::path& folder, unsigned userId, bool mustBeOwn, std::string& why) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "cannot create " + utf8Of(folder) + ": " + describe({errno, std::generic_category()});
    return false;
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    why = utf8Of(folder) + " is not a folder";
    return false;
  }
  if (mustBeOwn && info.st_uid != userId) {
    why = utf8Of(folder) + " belongs to another user";
    return false;
  }
  return true;
}

bool isFolderOf(const fs::path& folder, unsigned userId) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == userId &&
         canChangeFolder(folder);
}

bool isStickyFolder(const fs::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
}

// The "Path" value: every byte but the unreserved ones and "/" percent-encoded.
std::string escapePath(const std::string& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      escaped.push_back(static_cast<char>(c));
    } else {
      escaped.push_back('%');
      escaped.push_back(hex[c >> 4]);
      escaped.push_back(hex[c & 0xF]);
    }
  }
  return escaped;
}

std::string localDeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// "a.jpg", then "a.2.jpg", "a.3.jpg", ...
std::string trashName(const fs::path& original, int attempt) {
  if (attempt == 1) return utf8Of(original.filename());
  return utf8Of(original.stem()) + "." + std::to_string(attempt) + utf8Of(original.extension());
}

constexpr int kMaxNameAttempts = 10000;

// Far more than a record of the longest path takes.
constexpr std::size_t kMaxInfoBytes = 64 * 1024;

// A record of the trash left behind: the desktop's trash shows it as an item without a file.
void reportUnremoved(const fs::path& infoFile, const std::error_code& error) {
  EngineEvents::report("trash_failure", EventLevel::warn,
                       {{"action", "remove " + utf8Of(infoFile)}, {"error", describe(error)}});
}

}  // namespace

FreedesktopTrash::FreedesktopTrash(fs::path dataHome, unsigned userId)
    : dataHome_(std::move(dataHome)), userId_(userId) {}

fs::path FreedesktopTrash::defaultDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const fs::path given = xdg && *xdg == '/' ? fs::path(xdg) : fs::path(home && *home ? home : "/") / ".local" / "share";
  // Its real place: the trash's steps never follow a link (file_ops.h), and a linked home folder is the person's own.
  std::error_code ignored;
  const fs::path real = fs::weakly_canonical(given, ignored);
  return real.empty() ? given : real;
}

std::optional<std::uint64_t> FreedesktopTrash::homeTrashDevice() const {
  // The home trash may not exist yet: its volume is that of its nearest existing folder.
  fs::path probe = dataHome_ / "Trash";
  for (;;) {
    struct stat info {};
    if (::stat(probe.c_str(), &info) == 0) return static_cast<std::uint64_t>(info.st_dev);
    if (probe == probe.root_path() || probe.empty()) return std::nullopt;
    probe = probe.parent_path();
  }
}

bool FreedesktopTrash::canTake(const fs::path& file) {
  try {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (!canChangeFolder(fs::absolute(file).parent_path())) return false;
    const auto device = static_cast<std::uint64_t>(info.st_dev);
    std::lock_guard lock(cacheMutex_);
    if (auto known = answerByDevice_.find(device); known != answerByDevice_.end()) return known->second;
    const bool answer = volumeHasTrash(file, device);
    answerByDevice_[device] = answer;
    return answer;
  } catch (...) {
    return false;
  }
}

bool FreedesktopTrash::volumeHasTrash(const fs::path& file, std::uint64_t device) {
  if (homeTrashDevice() == device) {
    fs::path nearest = dataHome_ / "Trash" / "files";
    std::error_code ignored;
    while (!fs::exists(fs::symlink_status(nearest, ignored)) && nearest != nearest.root_path()) {
      nearest = nearest.parent_path();
    }
    return fs::is_directory(fs::symlink_status(nearest, ignored)) && canChangeFolder(nearest);
  }
  const auto topdir = volumeRootOf(file);
  if (!topdir) return false;
  std::error_code ignored;
  const fs::path shared = *topdir / ".Trash";
  if (isStickyFolder(shared)) {
    const fs::path own = shared / std::to_string(userId_);
    if (fs::exists(fs::symlink_status(own, ignored)) ? isFolderOf(own, userId_) : canChangeFolder(shared)) return true;
  }
  const fs::path personal = *topdir / (".Trash-" + std::to_string(userId_));
  return fs::exists(fs::symlink_status(personal, ignored)) ? isFolderOf(personal, userId_) : canChangeFolder(*topdir);
}

std::optional<FreedesktopTrash::Location> FreedesktopTrash::prepare(const fs::path& file, std::uint64_t device,
                                                                    std::string& why) {
  std::optional<Location> location;
  if (homeTrashDevice() == device) {
    std::error_code error;
    fs::create_directories(dataHome_, error);
    if (error) {
      why = "cannot create " + utf8Of(dataHome_) + ": " + describe(error);
      return std::nullopt;
    }
    if (!ensurePrivateFolder(dataHome_ / "Trash", userId_, true, why)) return std::nullopt;
    location = Location{dataHome_ / "Trash", {}};
  } else {
    const auto topdir = volumeRootOf(file);
    if (!topdir) {
      why = "cannot find the volume of " + utf8Of(file);
      return std::nullopt;
    }
    const fs::path shared = *topdir / ".Trash";
    std::string sharedWhy;
    if (isStickyFolder(shared) && ensurePrivateFolder(shared / std::to_string(userId_), userId_, true, sharedWhy)) {
      location = Location{shared / std::to_string(userId_), *topdir};
    } else {
      const fs::path personal = *topdir / (".Trash-" + std::to_string(userId_));
      if (!ensurePrivateFolder(personal, userId_, true, why)) return std::nullopt;
      location = Location{personal, *topdir};
    }
  }
  if (!ensurePrivateFolder(location->trashDir / "files", userId_, false, why) ||
      !ensurePrivateFolder(location->trashDir / "info", userId_, false, why)) {
    return std::nullopt;
  }
  return location;
}

bool FreedesktopTrash::isOwnPlace(const SystemTrashItem& item) {
  const fs::path& file = item.trashedFile;
  if (!isPlainAbsolutePath(file) || !isPlainAbsolutePath(item.infoFile)) return false;
  const fs::path trashDir = file.parent_path().parent_path();
  if (file.parent_path().filename() != "files") return false;
  if (item.infoFile != trashDir / "info" / (file.filename().native() + ".trashinfo")) return false;
  if (trashDir == dataHome_ / "Trash") return true;
  const std::string uid = std::to_string(userId_);
  fs::path topdir;
  if (trashDir.filename() == ".Trash-" + uid) {
    topdir = trashDir.parent_path();
  } else if (trashDir.filename() == uid && trashDir.parent_path().filename() == ".Trash") {
    topdir = trashDir.parent_path().parent_path();
  } else {
    return false;
  }
  return isVolumeMounted(topdir);
}

void FreedesktopTrash::dropUnfinishedRecord(const SystemTrashItem& item, const fs::path& original) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(item.trashedFile, error))) return;
  // Read and removed through no link: a folder of the trash swapped for one leads elsewhere.
  std::string text;
  if (const std::error_code unread = readSmallFile(item.infoFile, kMaxInfoBytes, text);
      unread && unread != std::errc::no_such_file_or_directory) {
    reportUnremoved(item.infoFile, unread);
    return;
  }
  std::istringstream in(text);
  std::string line;
  std::string recorded;
  bool complete = false;
  while (std::getline(in, line)) {
    if (line.rfind("Path=", 0) == 0) recorded = line.substr(5);
    if (line.rfind("DeletionDate=", 0) == 0) complete = !in.eof();
  }
  if (!complete) recorded.clear();
  // Only a record of this very photo, or one cut short while it was written
  // (the crash came then): a name another item holds keeps its record.
  const fs::path absolute = fs::weakly_canonical(fs::absolute(original), error);
  bool ours = recorded.empty() || recorded == escapePath(utf8Of(absolute));
  if (const auto topdir = volumeRootOf(absolute.parent_path()); topdir && !ours) {
    ours = recorded == escapePath(utf8Of(absolute.lexically_relative(*topdir)));
  }
  if (!ours) return;
  if (const std::error_code removed = removeFile(item.infoFile);
      removed && removed != std::errc::no_such_file_or_directory) {
    reportUnremoved(item.infoFile, removed);
  }
}

Fallible<SystemTrashItem> FreedesktopTrash::take(const fs::path& file, const BeforeMove& beforeMove) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    return Fallible<SystemTrashItem>::failure("cannot read " + utf8Of(file) + ": " +
                                              describe({errno, std::generic_category()}));
  }
  if (!S_ISREG(info.st_mode)) return Fallible<SystemTrashItem>::failure(utf8Of(file) + " is not a plain file");
  std::error_code error;
  // The path as it is, never resolved through a link: one on its way would lead elsewhere.
  const fs::path realFile = fs::absolute(file, error).lexically_normal();
  if (error) return Fallible<SystemTrashItem>::failure("cannot resolve " + utf8Of(file) + ": " + describe(error));
  if (const auto link = firstLinkIn(realFile)) {
    return Fallible<SystemTrashItem>::failure("cannot move " + utf8Of(file) + " to the trash: " + utf8Of(*link) +
                                              " on its way is a link");
  }

  std::string why;
  const auto location = prepare(realFile, static_cast<std::uint64_t>(info.st_dev), why);
  if (!location) return Fallible<SystemTrashItem>::failure(why);

  std::string recorded = utf8Of(realFile);
  if (!location->topdir.empty()) {
    // Trash folders on other volumes record paths relative to the volume, so they survive another mount point.
    const fs::path relative = realFile.lexically_relative(location->topdir);
    if (!relative.empty() && *relative.begin() != "..") recorded = utf8Of(relative);
  }
  const std::string content =
      "[Trash Info]\nPath=" + escapePath(recorded) + "\nDeletionDate=" + localDeletionDate() + "\n";

  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const std::string name = trashName(realFile, attempt);
    const fs::path infoFile = location->trashDir / "info" / (name + ".trashinfo");
    const fs::path trashedFile = location->trashDir / "files" / name;
    // A name taken already is passed over at a look; the exclusive record below still decides.
    if (fs::exists(fs::symlink_status(infoFile, error)) || fs::exists(fs::symlink_status(trashedFile, error))) continue;
    // The caller writes the place down before anything is created, so a crash at any point can be traced.
    if (beforeMove) {
      if (auto noted = beforeMove(SystemTrashItem{trashedFile, infoFile}); !noted.ok()) {
        return Fallible<SystemTrashItem>::failure(noted.error());
      }
    }
    // The record comes first and exclusively: it is what reserves the name. It is on the disk before the file
    // moves, so the desktop never finds the file without it; the move itself may be undone by a power cut.
    error = writeNewFileDurably(infoFile, content);
    if (isAlreadyExists(error)) continue;
    if (error) {
      return Fallible<SystemTrashItem>::failure("cannot write " + utf8Of(infoFile) + ": " + describe(error));
    }
    error = renameNoReplace(realFile, trashedFile);
    if (error) {
      // The reserved name is given back.
      if (const std::error_code removed = removeFile(infoFile)) reportUnremoved(infoFile, removed);
    }
    if (isAlreadyExists(error)) continue;
    if (error) {
      return Fallible<SystemTrashItem>::failure("cannot move " + utf8Of(file) + " to the trash: " + describe(error));
    }
    return SystemTrashItem{trashedFile, infoFile};
  }
  return Fallible<SystemTrashItem>::failure("no free name in the trash for " + utf8Of(file));
}

}  // namespace zandel::engine::trash

#endif  // _WIN32
