// The photo opened once, without blocking, and checked to be a plain file.
// The decoders then read that very file through its descriptor, so a path
// replaced after the walk (a named pipe there would block every reader for
// ever, a device would never end) is never read.
#pragma once

#include <filesystem>
#include <string>

namespace zandel::engine {

class OpenedPhoto {
 public:
  explicit OpenedPhoto(const std::filesystem::path& path);
  ~OpenedPhoto();
  OpenedPhoto(const OpenedPhoto&) = delete;
  OpenedPhoto& operator=(const OpenedPhoto&) = delete;

  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  // A name that reads the opened file itself (the libraries take names, not descriptors).
  const std::filesystem::path& readPath() const { return readPath_; }

 private:
  std::filesystem::path readPath_;
  std::string why_;
  int fd_ = -1;
};

}  // namespace zandel::engine
