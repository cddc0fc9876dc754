// One engine process at a time per data folder. The trash's recovery and the
// photo store's writes assume nobody else is changing the same files, so the
// first process to open the folder holds an exclusive lock on it until it
// ends; another process is told the folder is in use instead of touching it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "trash/fallible.h"

namespace zandel::engine {

class DataFolderLock {
 public:
  // The lock of `folder` for this process: taken on first use, shared by every
  // holder in the process, released when the last holder lets go (or the
  // process ends). Fails with "... is in use by another Zandel process" when
  // another process holds it.
  static trash::Fallible<std::shared_ptr<DataFolderLock>> acquire(const std::filesystem::path& folder);

  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  DataFolderLock(std::filesystem::path folder, std::intptr_t handle) : folder_(std::move(folder)), handle_(handle) {}

  std::filesystem::path folder_;
  std::intptr_t handle_;  // the open lock file (descriptor or HANDLE)
};

}  // namespace zandel::engine
