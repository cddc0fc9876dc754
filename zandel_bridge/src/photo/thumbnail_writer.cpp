#include "photo/thumbnail_writer.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "photo/image_library.h"
#include "photo/rgb_image_ops.h"
#include "photo/vips_image.h"

namespace zandel::engine {

namespace {

constexpr int kThumbnailSize = 320;

// ".<process nonce>-<counter>.part": unique within the process by the
// counter, across processes by the random nonce.
std::string uniquePartSuffix() {
  static const std::uint64_t nonce = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> counter{0};
  char text[64];
  std::snprintf(text, sizeof text, ".%016llx-%llu.part", static_cast<unsigned long long>(nonce),
                static_cast<unsigned long long>(counter.fetch_add(1)));
  return text;
}

}  // namespace

bool writeThumbnail(const RgbImage& image, const std::filesystem::path& target) {
  if (imageLibraryProblem()) return false;
  if (image.width <= 0 || image.height <= 0) return false;
  const RgbImage small = shrinkToFit(image, kThumbnailSize);
  ImagePtr thumbnail(vips_image_new_from_memory(small.pixels.data(), small.pixels.size(), small.width, small.height, 3,
                                                VIPS_FORMAT_UCHAR));
  if (!thumbnail) return false;
  void* buffer = nullptr;
  std::size_t length = 0;
  if (vips_jpegsave_buffer(thumbnail.get(), &buffer, &length, "Q", 80, "strip", TRUE, nullptr) != 0) {
    forgetLibraryErrors();
    return false;
  }
  std::unique_ptr<void, GFree> bytes(buffer);
  // A name of its own: two scans (or engines) may write one thumbnail at once.
  std::filesystem::path temporary = target;
  temporary += uniquePartSuffix();
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes.get()), static_cast<std::streamsize>(length));
    // A full disk may show only when the last block is written at close.
    out.close();
    if (out.fail()) {
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace zandel::engine
