#ifndef _WIN32

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "trash/file_ops.h"

namespace zandel::engine::trash {
namespace {

std::error_code errnoCode(int value) { return {value, std::generic_category()}; }
std::error_code lastError() { return errnoCode(errno); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closing can report a late write error; the caller must hear of it.
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code{} : lastError();
  }

 private:
  int fd_;
};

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

constexpr size_t kChunk = 1 << 20;

std::error_code copyInto(int in, int out, const struct stat& source) {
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
  (void)::fchmod(out, source.st_mode & 07777);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  (void)::futimens(out, times);
  if (::fsync(out) != 0) return lastError();
  return {};
}

}  // namespace

std::error_code copyFileDurably(const fs::path& from, const fs::path& to) {
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return lastError();
  struct stat source {};
  if (::fstat(in.get(), &source) != 0) return lastError();
  if (!S_ISREG(source.st_mode)) return errnoCode(EINVAL);
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out) return lastError();
  std::error_code error = copyInto(in.get(), out.get(), source);
  if (std::error_code closed = out.close(); !error) error = closed;
  if (error) ::unlink(to.c_str());
  return error;
}

std::error_code writeNewFileDurably(const fs::path& path, std::string_view content) {
  Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out) return lastError();
  std::error_code error = writeAll(out.get(), content.data(), content.size());
  if (!error && ::fsync(out.get()) != 0) error = lastError();
  if (std::error_code closed = out.close(); !error) error = closed;
  if (error) ::unlink(path.c_str());
  return error;
}

std::error_code compareFiles(const fs::path& original, const fs::path& copy, bool& same) {
  same = false;
  Descriptor first(::open(original.c_str(), O_RDONLY | O_CLOEXEC));
  if (!first) return lastError();
  Descriptor second(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
  if (!second) return lastError();
  struct stat a {
  }, b{};
  if (::fstat(first.get(), &a) != 0 || ::fstat(second.get(), &b) != 0) return lastError();
  if (a.st_size != b.st_size) return {};
  // The copy was flushed; dropping its cached pages makes the read below come from the disk.
  (void)::posix_fadvise(second.get(), 0, 0, POSIX_FADV_DONTNEED);
  std::vector<char> left(kChunk), right(kChunk);
  for (;;) {
    size_t leftSize = 0, rightSize = 0;
    if (auto error = readFull(first.get(), left, leftSize)) return error;
    if (auto error = readFull(second.get(), right, rightSize)) return error;
    if (leftSize != rightSize) return {};
    if (leftSize == 0) break;
    if (std::memcmp(left.data(), right.data(), leftSize) != 0) return {};
  }
  same = true;
  return {};
}

std::error_code renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int refused = errno;
  if (refused != EINVAL && refused != ENOSYS && refused != ENOTSUP) return errnoCode(refused);
  // A file system without that flag: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) {
      const int kept = errno;
      ::unlink(to.c_str());
      return errnoCode(kept);
    }
    return {};
  }
  const int noLink = errno;
  if (noLink != EPERM && noLink != ENOTSUP && noLink != ENOSYS) return errnoCode(noLink);
  // Neither: look, then rename. The gap between the two is all such a file system allows.
  struct stat existing {};
  if (::lstat(to.c_str(), &existing) == 0) return errnoCode(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
  return {};
}

std::error_code syncDirectory(const fs::path& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return lastError();
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return lastError();
  return {};
}

bool isCrossDevice(const std::error_code& error) { return error == std::errc::cross_device_link; }

bool isAlreadyExists(const std::error_code& error) { return error == std::errc::file_exists; }

bool isPlainFile(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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

}  // namespace zandel::engine::trash

#endif  // _WIN32
