#include "photo/opened_photo.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zandel::engine {

OpenedPhoto::OpenedPhoto(const std::filesystem::path& path) {
#ifndef _WIN32
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    why_ = "The file cannot be read";
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    why_ = "Not a plain file";
    return;
  }
  // Reading a plain file never waits; later readers open the same file without the flag.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
#ifdef __linux__
  readPath_ = "/proc/self/fd/" + std::to_string(fd_);
#else
  readPath_ = "/dev/fd/" + std::to_string(fd_);
#endif
#else
  readPath_ = path;
#endif
}

OpenedPhoto::~OpenedPhoto() {
#ifndef _WIN32
  if (fd_ >= 0) ::close(fd_);
#endif
}

}  // namespace zandel::engine
