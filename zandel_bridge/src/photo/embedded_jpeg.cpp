/*
 * Finds candidate JPEGs by their start marker, walks each one's segments to learn where it ends
 * and how many pixels it has, then opens them with libvips from the largest down. The first that
 * opens and is large enough is returned together with its bytes. Searching and measuring go
 * through fixed windows of the file, and a JPEG is loaded whole only when its turn to be opened
 * comes. Failures give an empty result, and a candidate that fails leaves the later ones in play.
 */
#include "photo/embedded_jpeg.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace zandel::engine {

namespace {

constexpr int kMinPreviewSide = 64;

// `end` is one past the end-of-image marker, so `end - begin` is the JPEG's size in bytes.
// `pixels` stays 0 until a frame header has been read.
struct JpegExtent {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::int64_t pixels = 0;
};

class FileWindow {
 public:
  explicit FileWindow(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
  bool good() const { return static_cast<bool>(in_); }
  // Reads `count` bytes at `at`; false at the end of the file.
  bool read(std::uint64_t at, char* out, std::size_t count) {
    // A read that ran into the end of the file leaves the stream failed, and seekg does nothing on
    // a failed stream. Clearing first keeps one short read from spoiling the reads after it.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(out, static_cast<std::streamsize>(count));
    return in_.gcount() == static_cast<std::streamsize>(count);
  }
  std::size_t readSome(std::uint64_t at, char* out, std::size_t count) {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(out, static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(std::max<std::streamsize>(0, in_.gcount()));
  }

 private:
  std::ifstream in_;
};

constexpr std::size_t kWindow = 1 << 20;
constexpr std::uint64_t kMaxPreviewBytes = 256ull << 20;

// The size and extent of a JPEG starting at `begin`: its segments up to the
// scan, then the entropy-coded data up to the end-of-image marker (inside the
// data every 0xFF is followed by 0 or a restart marker).
std::optional<JpegExtent> jpegExtent(FileWindow& file, std::uint64_t begin, std::uint64_t fileSize) {
  JpegExtent extent;
  extent.begin = begin;
  std::uint64_t at = begin + 2;
  unsigned char head[9];
  while (true) {
    if (!file.read(at, reinterpret_cast<char*>(head), 4) || head[0] != 0xFF) return std::nullopt;
    const unsigned char marker = head[1];
    // Fill bytes may precede a marker: moving by one lets the second 0xFF count as the marker's
    // start.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // These markers stand alone with no length field, so only their own two bytes are skipped.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9) return std::nullopt;
    const std::uint64_t length = (static_cast<std::uint64_t>(head[2]) << 8) | head[3];
    if (length < 2) return std::nullopt;
    // Previews are baseline or progressive; a lossless frame is a RAW's
    // sensor data, which is no picture to show.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && marker != 0xC0 && marker != 0xC1 && marker != 0xC2) return std::nullopt;
    if (frame) {
      // This overwrites `head`, so marker and length were copied out before. The five bytes are
      // the precision, then height and width with the high byte first: 0x0F 0xA0 is 4000.
      if (length < 7 || !file.read(at + 4, reinterpret_cast<char*>(head), 5)) return std::nullopt;
      const std::int64_t height = (head[1] << 8) | head[2];
      const std::int64_t width = (head[3] << 8) | head[4];
      extent.pixels = width * height;
    }
    // The length counts its own two bytes but not the marker: a length of 16 moves on by 18.
    // Jumping over whole segments also keeps an embedded thumbnail's end marker from ending the
    // outer JPEG.
    at += 2 + length;
    if (marker == 0xDA) break;
  }
  if (extent.pixels <= 0) return std::nullopt;
  std::vector<char> window(kWindow);
  // Kept across windows, so an end marker split between two of them is still seen.
  bool lastWasMarker = false;
  while (at < fileSize) {
    const std::size_t got = file.readSome(at, window.data(), window.size());
    if (got == 0) return std::nullopt;
    for (std::size_t i = 0; i < got; ++i) {
      const auto byte = static_cast<unsigned char>(window[i]);
      if (lastWasMarker && byte == 0xD9) {
        extent.end = at + i + 1;
        return extent;
      }
      lastWasMarker = byte == 0xFF;
    }
    at += got;
  }
  return std::nullopt;
}

}  // namespace

std::optional<EmbeddedJpeg> largestEmbeddedJpeg(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size < 4) return std::nullopt;
  FileWindow file(path);
  if (!file.good()) return std::nullopt;
  // Where JPEGs start: at most 32, found through the window.
  std::vector<std::uint64_t> starts;
  std::vector<char> window(kWindow + 2);
  for (std::uint64_t at = 0; at < size && starts.size() < 32;) {
    const std::size_t got = file.readSome(at, window.data(), window.size());
    if (got < 3) break;
    const std::string_view bytes(window.data(), got);
    for (std::size_t found = bytes.find("\xFF\xD8\xFF"); found != std::string_view::npos && starts.size() < 32;
         found = bytes.find("\xFF\xD8\xFF", found + 1)) {
      if (found + 3 <= kWindow || at + kWindow >= size) starts.push_back(at + found);
    }
    at += kWindow;
  }
  std::vector<JpegExtent> extents;
  std::uint64_t skipUntil = 0;
  for (const std::uint64_t start : starts) {
    // A JPEG inside another (an EXIF thumbnail) is no candidate of its own.
    if (start < skipUntil) continue;
    if (auto extent = jpegExtent(file, start, size)) {
      // Moved even when the JPEG has too many pixels to be kept, so that its thumbnail does not
      // take its place. A start that could not be measured leaves it alone.
      skipUntil = extent->end;
      if (extent->pixels <= kMaxPixels) extents.push_back(*extent);
    }
  }
  std::sort(extents.begin(), extents.end(),
            [](const JpegExtent& a, const JpegExtent& b) { return a.pixels > b.pixels; });
  for (const auto& extent : extents) {
    if (extent.end - extent.begin > kMaxPreviewBytes) continue;
    // The image reads from `bytes` without a copy. Moving the struct keeps the vector's storage
    // where it is, and since `bytes` is declared first, the image is released before it.
    EmbeddedJpeg found;
    found.bytes.resize(static_cast<std::size_t>(extent.end - extent.begin));
    if (!file.read(extent.begin, found.bytes.data(), found.bytes.size())) continue;
    found.image.reset(vips_image_new_from_buffer(found.bytes.data(), found.bytes.size(), "", "access",
                                                 VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr));
    if (found.image && usablePreview(found.image.get())) return found;
    forgetLibraryErrors();
  }
  return std::nullopt;
}

// The longer side decides, so 64 x 20 passes and 63 x 63 does not.
bool usablePreview(VipsImage* image) {
  return image != nullptr && std::max(vips_image_get_width(image), vips_image_get_height(image)) >= kMinPreviewSide;
}

}  // namespace zandel::engine
