#include "data_folder_lock.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "text/path_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace zandel::engine {
namespace {

using Result = trash::Fallible<std::shared_ptr<DataFolderLock>>;

constexpr const char* kLockFileName = "engine.lock";

// Both left alive at exit: locks kept in statics may be released after every other static is gone.
std::mutex& registryMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Locks held by this process, by folder: a second holder in the same process shares the first's.
std::map<std::filesystem::path, std::weak_ptr<DataFolderLock>>& registry() {
  static auto* locks = new std::map<std::filesystem::path, std::weak_ptr<DataFolderLock>>;
  return *locks;
}

std::filesystem::path keyOf(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path key = std::filesystem::weakly_canonical(folder, error);
  return error ? std::filesystem::absolute(folder) : key;
}

std::string inUse(const std::filesystem::path& folder) {
  return "the data folder \"" + utf8Of(folder) + "\" is in use by another Zandel process";
}

}  // namespace

Result DataFolderLock::acquire(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Result::failure("cannot create \"" + utf8Of(folder) + "\": " + error.message());
  const std::filesystem::path key = keyOf(folder);
  std::lock_guard lock(registryMutex());
  if (auto held = registry()[key].lock()) return Result(std::move(held));
  const std::filesystem::path file = key / kLockFileName;
#ifdef _WIN32
  // No sharing: a second process cannot open the lock file while this handle is open.
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_SHARING_VIOLATION) return Result::failure(inUse(key));
    return Result::failure("cannot open \"" + utf8Of(file) + "\"");
  }
  std::shared_ptr<DataFolderLock> made(new DataFolderLock(key, reinterpret_cast<std::intptr_t>(handle)));
#else
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Result::failure("cannot open \"" + utf8Of(file) + "\": " + std::strerror(errno));
  // flock belongs to the open file, so it dies with the process however it ends.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) return Result::failure(inUse(key));
    return Result::failure("cannot lock \"" + utf8Of(file) + "\": " + std::strerror(why));
  }
  std::shared_ptr<DataFolderLock> made(new DataFolderLock(key, fd));
#endif
  registry()[key] = made;
  return Result(std::move(made));
}

DataFolderLock::~DataFolderLock() {
  std::lock_guard lock(registryMutex());
  auto found = registry().find(folder_);
  if (found != registry().end() && found->second.expired()) registry().erase(found);
#ifdef _WIN32
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  ::close(static_cast<int>(handle_));
#endif
}

}  // namespace zandel::engine
