// What the first bytes of a file tell, read through one stream before any
// library is asked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zandel::engine {

class FileHead {
 public:
  explicit FileHead(const std::filesystem::path& path);

  bool at(std::size_t offset, std::string_view magic) const {
    return head_.size() >= offset + magic.size() && std::string_view(head_).substr(offset, magic.size()) == magic;
  }

  // Whether the file starts as a kind of image an allowed loader reads (the
  // tests libvips' loaders make). Asking libvips costs far more, and a library
  // can hold many files that are no image at all.
  bool mayBeImage() const;

  bool smallJpegWithoutScan() const { return jpegWithoutScan_; }

 private:
  std::string head_;
  bool jpegWithoutScan_ = false;
};

}  // namespace zandel::engine
