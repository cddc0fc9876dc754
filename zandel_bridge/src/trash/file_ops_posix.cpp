#ifndef _WIN32

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "trash/chunk_reader.h"
#include "trash/file_ops.h"
#include "trash/folder_visit.h"

namespace zandel::engine::trash {
namespace {

std::error_code errnoCode(int value) { return {value, std::generic_category()}; }
std::error_code lastError() { return errnoCode(errno); }

// An open file or folder; a borrowed one (a folder the visit keeps) is not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  static Descriptor borrowed(int fd) {
    Descriptor descriptor(fd);
    descriptor.owned_ = false;
    return descriptor;
  }
  ~Descriptor() {
    if (fd_ >= 0 && owned_) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, true)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0 && owned_) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
      owned_ = std::exchange(other.owned_, true);
    }
    return *this;
  }
  int get() const { return fd_; }
  // Hands the descriptor over to the caller, who closes it.
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }
  // Closing can report a late write error; the caller must hear of it.
  std::error_code close() {
    const int fd = std::exchange(fd_, -1);
    if (!owned_) return {};
    return ::close(fd) == 0 ? std::error_code{} : lastError();
  }

 private:
  int fd_;
  bool owned_ = true;
};

// The folders the visit on this thread keeps open, by their absolute path ("/" and "/a/b", "." and ".." taken
// away by name); none outside a visit.
class OpenFolders {
 public:
  OpenFolders() = default;
  OpenFolders(const OpenFolders&) = delete;
  OpenFolders& operator=(const OpenFolders&) = delete;
  ~OpenFolders() {
    for (const auto& [path, fd] : byPath_) ::close(fd);
  }

  // The folder kept for `path`, or -1.
  int find(const std::string& path) const {
    const auto found = byPath_.find(path);
    return found == byPath_.end() ? -1 : found->second;
  }
  // Keeps `fd` (and closes it at the end) as the folder at `path`, while there is room: the visit of a whole
  // trash (its recovery) does not hold a descriptor per entry. False when it is not kept.
  bool keep(const std::string& path, int fd) {
    if (byPath_.size() >= kMostKept) return false;
    return byPath_.emplace(path, fd).second;
  }
  // Forgets the folder at `path` and every one below it: removed or renamed, it is no longer there.
  void forget(const std::string& path) {
    if (const auto at = byPath_.find(path); at != byPath_.end()) {
      ::close(at->second);
      byPath_.erase(at);
    }
    const std::string below = path == "/" ? "/" : path + "/";
    for (auto at = byPath_.lower_bound(below); at != byPath_.end() && at->first.starts_with(below);) {
      ::close(at->second);
      at = byPath_.erase(at);
    }
  }

 private:
  static constexpr std::size_t kMostKept = 64;
  std::map<std::string, int> byPath_;
};

thread_local int visitDepth = 0;
thread_local std::optional<OpenFolders> visiting;

std::error_code writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return {};
}

// Reads until `buffer` is full or the file ends; `filled` says how far it got.
std::error_code readFull(int fd, std::vector<char>& buffer, size_t& filled) {
  filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  return {};
}

// The refusal of a link on the way: what the system itself answers for a link
// opened with O_NOFOLLOW.
std::error_code linkOnTheWay() { return errnoCode(ELOOP); }

bool isLinkAt(int folder, const char* name) {
  struct stat info {};
  return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The parts of `path` after its root; an empty list for the root itself.
// ".." is refused: it would climb out of the folder it names.
bool partsOf(const fs::path& path, std::vector<std::string>& parts) {
  for (const fs::path& part : path.lexically_normal().relative_path()) {
    const std::string& text = part.native();
    if (text.empty() || text == ".") continue;
    if (text == "..") return false;
    parts.push_back(text);
  }
  return true;
}

// Opens one folder below `folder` for use as the base of other calls.
int openFolderAt(int folder, const std::string& name, std::error_code& error) {
  const int fd = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int failed = errno;
    const bool link = (failed == ELOOP || failed == ENOTDIR) && isLinkAt(folder, name.c_str());
    error = link ? linkOnTheWay() : errnoCode(failed);
  }
  return fd;
}

// Opens `parts` below `start` one at a time without following links; with
// `create`, missing folders are made on the way.
Descriptor walk(Descriptor start, const std::vector<std::string>& parts, std::size_t count, bool create,
                std::error_code& error) {
  Descriptor current = std::move(start);
  for (std::size_t i = 0; i < count && current; ++i) {
    int next = openFolderAt(current.get(), parts[i], error);
    if (next < 0 && create && error == std::errc::no_such_file_or_directory) {
      if (::mkdirat(current.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
        error = lastError();
        return Descriptor(-1);
      }
      error.clear();
      next = openFolderAt(current.get(), parts[i], error);
    }
    current = Descriptor(next);
  }
  return current;
}

Descriptor startOf(const fs::path& path, std::error_code& error) {
  const int fd = ::open(path.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) error = lastError();
  return Descriptor(fd);
}

// The key of the folder that the first `count` parts of an absolute path name.
std::string keyOf(const std::vector<std::string>& parts, std::size_t count) {
  std::string key;
  for (std::size_t i = 0; i < count; ++i) key += "/" + parts[i];
  return key.empty() ? "/" : key;
}

// Opens the first `count` parts of `path` as walk() does, starting from the deepest folder the visit keeps and
// keeping every folder it opens.
Descriptor reach(const fs::path& path, const std::vector<std::string>& parts, std::size_t count, bool create,
                 std::error_code& error) {
  if (!visiting || !path.is_absolute()) {
    Descriptor start = startOf(path, error);
    if (!start) return start;
    return walk(std::move(start), parts, count, create, error);
  }
  // A folder the visit keeps is borrowed; one it has no room for is this step's own, closed when it is done.
  const auto kept = [](const std::string& key, Descriptor opened) {
    if (!visiting->keep(key, opened.get())) return opened;
    return Descriptor::borrowed(opened.release());
  };
  std::size_t known = count + 1;
  Descriptor current(-1);
  while (known > 0 && !current) {
    const int found = visiting->find(keyOf(parts, --known));
    if (found >= 0) current = Descriptor::borrowed(found);
  }
  if (!current) {
    Descriptor root = startOf(path, error);
    if (!root) return root;
    current = kept("/", std::move(root));
    known = 0;
  }
  for (std::size_t i = known; i < count; ++i) {
    Descriptor next = walk(Descriptor::borrowed(current.get()), {parts[i]}, 1, create, error);
    if (!next) return next;
    current = kept(keyOf(parts, i + 1), std::move(next));
  }
  return current;
}

// Forgets what the visit keeps at and below `path`, which this process removed or renamed.
void forgetOpenFolders(const fs::path& path) {
  std::vector<std::string> parts;
  if (visiting && path.is_absolute() && partsOf(path, parts)) visiting->forget(keyOf(parts, parts.size()));
}

// A folder opened without following links, or the error that stopped it.
Descriptor openFolder(const fs::path& folder, std::error_code& error, bool create = false) {
  std::vector<std::string> parts;
  if (!partsOf(folder, parts)) {
    error = errnoCode(EINVAL);
    return Descriptor(-1);
  }
  return reach(folder, parts, parts.size(), create, error);
}

// The folder that holds `path`, opened without following links, and the name of the path in it.
struct Parent {
  Descriptor folder{-1};
  std::string name;
};

Parent openParent(const fs::path& path, std::error_code& error) {
  Parent parent;
  std::vector<std::string> parts;
  if (!partsOf(path, parts) || parts.empty()) {
    error = errnoCode(EINVAL);
    return parent;
  }
  parent.folder = reach(path, parts, parts.size() - 1, false, error);
  parent.name = parts.back();
  return parent;
}

// Opens the file `path` itself; a link at its place is refused like one on its way.
Descriptor openFile(const fs::path& path, int flags, std::error_code& error, mode_t mode = 0) {
  Parent parent = openParent(path, error);
  if (!parent.folder) return Descriptor(-1);
  const int fd = ::openat(parent.folder.get(), parent.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) error = errno == ELOOP ? linkOnTheWay() : lastError();
  return Descriptor(fd);
}

constexpr size_t kChunk = 1 << 20;

std::error_code copyInto(int in, int out, const struct stat& source, bool durably) {
  // Claiming the room first makes a full volume fail before any byte is written.
  if (source.st_size > 0) {
    const int claimed = ::posix_fallocate(out, 0, source.st_size);
    if (claimed != 0 && claimed != EOPNOTSUPP && claimed != EINVAL) return errnoCode(claimed);
  }
  std::vector<char> buffer(kChunk);
  for (;;) {
    size_t filled = 0;
    if (auto error = readFull(in, buffer, filled)) return error;
    if (filled == 0) break;
    if (auto error = writeAll(out, buffer.data(), filled)) return error;
  }
  // A file system without modes or times (FAT, some shares) still takes the copy: the bytes are the photo, and
  // they are compared before the copy counts.
  (void)::fchmod(out, source.st_mode & 07777);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  (void)::futimens(out, times);
  if (durably && ::fsync(out) != 0) return lastError();
  return {};
}

std::error_code copyFile(const fs::path& from, const fs::path& to, bool durably) {
  std::error_code error;
  // Without blocking: a pipe put at the photo's place must not hang the copy.
  Descriptor in = openFile(from, O_RDONLY | O_NONBLOCK, error);
  if (!in) return error;
  struct stat source {};
  if (::fstat(in.get(), &source) != 0) return lastError();
  if (!S_ISREG(source.st_mode)) return errnoCode(EINVAL);
  Parent target = openParent(to, error);
  if (!target.folder) return error;
  Descriptor out(
      ::openat(target.folder.get(), target.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) return lastError();
  error = copyInto(in.get(), out.get(), source, durably);
  if (std::error_code closed = out.close(); !error) error = closed;
  // What a failed unlink leaves is a file this call made and the caller hears failed: never the photo.
  if (error) ::unlinkat(target.folder.get(), target.name.c_str(), 0);
  return error;
}

}  // namespace

std::error_code copyFileDurably(const fs::path& from, const fs::path& to) { return copyFile(from, to, true); }

std::error_code copyFileLazily(const fs::path& from, const fs::path& to) { return copyFile(from, to, false); }

std::error_code writeNewFileDurably(const fs::path& path, std::string_view content) {
  std::error_code error;
  Parent target = openParent(path, error);
  if (!target.folder) return error;
  Descriptor out(
      ::openat(target.folder.get(), target.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) return lastError();
  error = writeAll(out.get(), content.data(), content.size());
  if (!error && ::fsync(out.get()) != 0) error = lastError();
  if (std::error_code closed = out.close(); !error) error = closed;
  // What a failed unlink leaves is a file this call made and the caller hears failed.
  if (error) ::unlinkat(target.folder.get(), target.name.c_str(), 0);
  return error;
}

namespace {

class DescriptorReader final : public ChunkReader {
 public:
  explicit DescriptorReader(int fd) : fd_(fd) {}
  std::error_code readChunk(std::vector<char>& buffer, size_t& filled) override {
    return readFull(fd_, buffer, filled);
  }

 private:
  int fd_;
};

}  // namespace

std::error_code compareFileContents(const fs::path& original, const fs::path& copy, bool cutShort, bool& result) {
  result = false;
  std::error_code error;
  Descriptor first = openFile(original, O_RDONLY | O_NONBLOCK, error);
  if (!first) return error;
  Descriptor second = openFile(copy, O_RDONLY | O_NONBLOCK, error);
  if (!second) return error;
  struct stat a {
  }, b{};
  if (::fstat(first.get(), &a) != 0 || ::fstat(second.get(), &b) != 0) return lastError();
  if (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode)) return errnoCode(EINVAL);
  // The copy was flushed; dropping its cached pages makes the read below come from the disk.
  // Only a hint: where it is not taken, the bytes come from the cache.
  (void)::posix_fadvise(second.get(), 0, 0, POSIX_FADV_DONTNEED);
  DescriptorReader left(first.get()), right(second.get());
  return compareReaders(a.st_size, left, b.st_size, right, cutShort, result);
}

std::error_code renameNoReplace(const fs::path& from, const fs::path& to) {
  std::error_code error;
  Parent source = openParent(from, error);
  if (!source.folder) return error;
  Parent target = openParent(to, error);
  if (!target.folder) return error;
  const int a = source.folder.get(), b = target.folder.get();
  const char* fromName = source.name.c_str();
  const char* toName = target.name.c_str();
  // A folder renamed is no longer where the visit found it.
  const auto moved = [&from] {
    forgetOpenFolders(from);
    return std::error_code{};
  };
  if (::renameat2(a, fromName, b, toName, RENAME_NOREPLACE) == 0) return moved();
  const int refused = errno;
  if (refused != EINVAL && refused != ENOSYS && refused != ENOTSUP) return errnoCode(refused);
  // A file system without that flag: a hard link never replaces either.
  if (::linkat(a, fromName, b, toName, 0) == 0) {
    if (::unlinkat(a, fromName, 0) != 0) {
      const int kept = errno;
      // Should this fail too, the photo has two names and one file: nothing is lost.
      ::unlinkat(b, toName, 0);
      return errnoCode(kept);
    }
    return moved();
  }
  const int noLink = errno;
  if (noLink != EPERM && noLink != ENOTSUP && noLink != ENOSYS) return errnoCode(noLink);
  // Neither: look, then rename. The gap between the two is all such a file system allows.
  struct stat existing {};
  if (::fstatat(b, toName, &existing, AT_SYMLINK_NOFOLLOW) == 0) return errnoCode(EEXIST);
  if (::renameat(a, fromName, b, toName) != 0) return lastError();
  return moved();
}

std::error_code syncDirectory(const fs::path& folder) {
  std::error_code error;
  Descriptor opened = openFolder(folder, error);
  if (!opened) return error;
  Descriptor dir(::openat(opened.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return lastError();
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return lastError();
  return {};
}

bool isCrossDevice(const std::error_code& error) { return error == std::errc::cross_device_link; }

bool isAlreadyExists(const std::error_code& error) { return error == std::errc::file_exists; }

bool isLinkRefusal(const std::error_code& error) { return error == std::errc::too_many_symbolic_link_levels; }

std::optional<fs::path> firstLinkIn(const fs::path& path) {
  std::vector<std::string> parts;
  if (!partsOf(path, parts)) return std::nullopt;
  std::error_code error;
  fs::path reached = path.is_absolute() ? path.root_path() : fs::path();
  if (visiting && path.is_absolute() && !parts.empty()) {
    // The folders on the way as the visit opened them, through no link: only a refusal needs the look below.
    const Descriptor parent = reach(path, parts, parts.size() - 1, false, error);
    if (parent) {
      if (!isLinkAt(parent.get(), parts.back().c_str())) return std::nullopt;
      for (const std::string& part : parts) reached /= part;
      return reached;
    }
    if (!isLinkRefusal(error)) return std::nullopt;
    error.clear();
  }
  Descriptor current = startOf(path, error);
  for (const std::string& part : parts) {
    if (!current) return std::nullopt;
    reached /= part;
    if (isLinkAt(current.get(), part.c_str())) return reached;
    current = Descriptor(::openat(current.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  }
  return std::nullopt;
}

std::error_code removeFile(const fs::path& path) {
  std::error_code error;
  Parent parent = openParent(path, error);
  if (!parent.folder) return error;
  struct stat info {};
  if (::fstatat(parent.folder.get(), parent.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return lastError();
  if (S_ISDIR(info.st_mode)) return errnoCode(EISDIR);
  if (::unlinkat(parent.folder.get(), parent.name.c_str(), 0) != 0) return lastError();
  return {};
}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  Parent source = openParent(from, error);
  if (!source.folder) return error;
  Parent target = openParent(to, error);
  if (!target.folder) return error;
  if (::renameat(source.folder.get(), source.name.c_str(), target.folder.get(), target.name.c_str()) != 0) {
    return lastError();
  }
  forgetOpenFolders(from);
  forgetOpenFolders(to);
  return {};
}

std::error_code readSmallFile(const fs::path& path, std::size_t limit, std::string& content) {
  content.clear();
  std::error_code error;
  Descriptor in = openFile(path, O_RDONLY | O_NONBLOCK, error);
  if (!in) return error;
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return lastError();
  if (!S_ISREG(info.st_mode)) return errnoCode(EINVAL);
  if (static_cast<std::uint64_t>(info.st_size) > limit) return errnoCode(EFBIG);
  // One byte more than allowed tells a file that grew since.
  std::vector<char> buffer(limit + 1);
  size_t filled = 0;
  if (auto failed = readFull(in.get(), buffer, filled)) return failed;
  if (filled > limit) return errnoCode(EFBIG);
  content.assign(buffer.data(), filled);
  return {};
}

std::error_code listFolder(const fs::path& folder, std::vector<FolderItem>& items) {
  items.clear();
  std::error_code error;
  Descriptor opened = openFolder(folder, error);
  if (!opened) return error;
  const int fd = ::openat(opened.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastError();
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const std::error_code failed = lastError();
    ::close(fd);
    return failed;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) error = lastError();
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // Gone since it was listed: nothing to tell.
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    FolderItem item{name, FolderItem::Kind::other};
    if (S_ISREG(info.st_mode)) item.kind = FolderItem::Kind::file;
    if (S_ISDIR(info.st_mode)) item.kind = FolderItem::Kind::folder;
    if (S_ISLNK(info.st_mode)) item.kind = FolderItem::Kind::link;
    items.push_back(std::move(item));
  }
  ::closedir(dir);
  return error;
}

std::error_code removeEmptyFolder(const fs::path& folder) {
  std::error_code error;
  Parent parent = openParent(folder, error);
  if (!parent.folder) return error;
  if (::unlinkat(parent.folder.get(), parent.name.c_str(), AT_REMOVEDIR) != 0) return lastError();
  forgetOpenFolders(folder);
  return {};
}

std::error_code makeFolders(const fs::path& folder) {
  std::error_code error;
  Descriptor made = openFolder(folder, error, true);
  return made ? std::error_code{} : error;
}

bool isPlainFile(const fs::path& path) {
  std::error_code error;
  Parent parent = openParent(path, error);
  struct stat info {};
  return parent.folder && ::fstatat(parent.folder.get(), parent.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode);
}

std::optional<FileStamp> stampOf(const fs::path& path) {
  std::error_code error;
  Parent parent = openParent(path, error);
  struct stat info {};
  if (!parent.folder || ::fstatat(parent.folder.get(), parent.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  // On the clock the scan reads modification times with (the standard library's file clock).
  const auto modified = std::chrono::sys_seconds(std::chrono::seconds(info.st_mtim.tv_sec)) +
                        std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  const auto onFileClock = std::chrono::file_clock::from_sys(modified);
  return FileStamp{static_cast<std::int64_t>(info.st_size),
                   std::chrono::duration_cast<std::chrono::nanoseconds>(onFileClock.time_since_epoch()).count()};
}

bool canChangeFolder(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

std::optional<fs::path> volumeRootOf(const fs::path& path) {
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  struct stat info {};
  if (::stat(real.c_str(), &info) != 0) return std::nullopt;
  fs::path current = S_ISDIR(info.st_mode) ? real : real.parent_path();
  while (current != current.root_path()) {
    const fs::path parent = current.parent_path();
    struct stat above {};
    if (::stat(parent.c_str(), &above) != 0 || above.st_dev != info.st_dev) break;
    current = parent;
  }
  return current;
}

bool isVolumeMounted(const fs::path& root) {
  struct stat self {
  }, parent{};
  if (::stat(root.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  if (root == root.root_path()) return true;
  if (::stat((root / "..").c_str(), &parent) != 0) return false;
  // A mount point sits on another device than its parent; a left-behind empty folder does not.
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

FolderVisit::FolderVisit() {
  if (visitDepth++ == 0) visiting.emplace();
}

FolderVisit::~FolderVisit() {
  if (--visitDepth == 0) visiting.reset();
}

}  // namespace zandel::engine::trash

#endif  // _WIN32
