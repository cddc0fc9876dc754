#include "photo/decode_cost.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "photo/decoded_photo.h"

namespace zandel::engine {

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
// What every decode holds whatever the photo: the decoder's state, its
// input buffers, the working image and its measures.
constexpr std::int64_t kBaseBytes = 2 * kMiB;
// A working image (longest side kWorkingSize) and the copies made on its way
// out of a decoder without shrink-on-load.
constexpr std::int64_t kWorkingBytes = 3 * kMiB;
// A shape the header does not tell: charged by its size, at most this much.
constexpr std::int64_t kUnknownCap = 64 * kMiB;
// HEIF files whose size the header does not give: a 12-megapixel phone photo.
constexpr std::int64_t kTypicalPixels = 4032 * 3024;
// Rows of a photo without shrink-on-load that its way down to the working
// size holds at once (measured for PNG and TIFF).
constexpr std::int64_t kStreamedRows = 768;
constexpr std::size_t kHeadBytes = 64 * 1024;
constexpr std::size_t kHeifSearchBytes = 256 * 1024;

// Reads a file through its first bytes, kept, and reads further on demand.
class HeadReader {
 public:
  explicit HeadReader(const std::filesystem::path& path) {
#ifndef _WIN32
    // Opened without blocking and only read when it is a plain file: the path
    // may have become a pipe or a device since the walk.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    size_ = info.st_size;
#else
    stream_.open(path, std::ios::binary);
    if (!stream_) return;
    stream_.seekg(0, std::ios::end);
    size_ = static_cast<std::int64_t>(stream_.tellg());
    if (size_ < 0) size_ = 0;
#endif
    head_.resize(static_cast<std::size_t>(std::min<std::int64_t>(size_, kHeadBytes)));
    if (!readDirect(0, head_.data(), head_.size())) head_.clear();
  }
  ~HeadReader() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  HeadReader(const HeadReader&) = delete;
  HeadReader& operator=(const HeadReader&) = delete;

  std::int64_t size() const { return size_; }
  const std::vector<unsigned char>& head() const { return head_; }

  bool read(std::int64_t at, void* out, std::size_t count) {
    if (at < 0 || count > static_cast<std::size_t>(size_) || at > size_ - static_cast<std::int64_t>(count)) {
      return false;
    }
    if (static_cast<std::size_t>(at) + count <= head_.size()) {
      std::memcpy(out, head_.data() + at, count);
      return true;
    }
    return readDirect(at, out, count);
  }

  bool at(std::size_t offset, std::string_view magic) const {
    return head_.size() >= offset + magic.size() && std::memcmp(head_.data() + offset, magic.data(), magic.size()) == 0;
  }

 private:
  bool readDirect(std::int64_t at, void* out, std::size_t count) {
#ifndef _WIN32
    auto* bytes = static_cast<char*>(out);
    while (count > 0) {
      const ssize_t got = ::pread(fd_, bytes, count, at);
      if (got <= 0) return false;
      bytes += got;
      at += got;
      count -= static_cast<std::size_t>(got);
    }
    return true;
#else
    stream_.clear();
    stream_.seekg(at);
    stream_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return stream_.gcount() == static_cast<std::streamsize>(count);
#endif
  }

#ifndef _WIN32
  int fd_ = -1;
#else
  std::ifstream stream_;
#endif
  std::int64_t size_ = 0;
  std::vector<unsigned char> head_;
};

std::uint32_t bigEndian(const unsigned char* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

std::uint32_t littleEndian(const unsigned char* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// The frame header (size, components, sampling) and whether the first scan
// holds every component, found by walking the segments up to the first scan.
void readJpeg(HeadReader& file, DecodeShape& shape) {
  std::int64_t at = 2;
  bool framed = false;
  for (int segments = 0; segments < 1024; ++segments) {
    unsigned char marker[4];
    if (!file.read(at, marker, 4) || marker[0] != 0xFF) return;
    const unsigned char code = marker[1];
    if (code == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    if (code == 0xD9) return;
    const std::int64_t length = bigEndian(marker + 2, 2);
    if (length < 2) return;
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (frame) {
      unsigned char head[6 + 3 * 4] = {};
      if (length < 8 || !file.read(at + 4, head, std::min<std::size_t>(sizeof head, length - 2))) return;
      shape.height = bigEndian(head + 1, 2);
      shape.width = bigEndian(head + 3, 2);
      shape.components = std::min<int>(head[5], 4);
      if (length - 8 < 3 * shape.components) return;
      for (int c = 0; c < shape.components; ++c) {
        shape.horizontal[c] = std::clamp(head[6 + 3 * c + 1] >> 4, 1, 4);
        shape.vertical[c] = std::clamp(head[6 + 3 * c + 1] & 15, 1, 4);
      }
      // Progressive frames, sequential or arithmetic-coded.
      shape.wholeCoefficients = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
      shape.progressive = code == 0xC2;
      framed = true;
    }
    if (code == 0xDA) {
      unsigned char count = 0;
      if (framed && file.read(at + 4, &count, 1) && count < shape.components) shape.wholeCoefficients = true;
      break;
    }
    at += 2 + length;
  }
  if (framed && shape.width > 0 && shape.height > 0) shape.kind = DecodeShape::Kind::jpeg;
}

void readPng(const HeadReader& file, DecodeShape& shape) {
  const auto& head = file.head();
  if (head.size() < 29 || !file.at(12, "IHDR")) return;
  shape.width = bigEndian(&head[16], 4);
  shape.height = bigEndian(&head[20], 4);
  const int depth = head[24];
  int channels = 3;
  switch (head[25]) {
    case 0:
      channels = 1;
      break;
    case 4:
      channels = 2;
      break;
    case 3:  // a palette comes out as RGB or RGBA
    case 6:
      channels = 4;
      break;
    default:
      break;
  }
  shape.bytesPerPixel = channels * (depth == 16 ? 2 : 1);
  shape.interlaced = head[28] != 0;
  shape.kind = DecodeShape::Kind::png;
}

void readWebp(const HeadReader& file, DecodeShape& shape) {
  const auto& head = file.head();
  if (head.size() < 30) return;
  const unsigned char* data = &head[20];
  if (file.at(12, "VP8X")) {
    shape.animated = (data[0] & 0x02) != 0;
    shape.width = littleEndian(data + 4, 3) + 1;
    shape.height = littleEndian(data + 7, 3) + 1;
  } else if (file.at(12, "VP8 ") && data[3] == 0x9D && data[4] == 0x01 && data[5] == 0x2A) {
    shape.width = littleEndian(data + 6, 2) & 0x3FFF;
    shape.height = littleEndian(data + 8, 2) & 0x3FFF;
  } else if (file.at(12, "VP8L") && data[0] == 0x2F) {
    const std::uint32_t bits = littleEndian(data + 1, 4);
    shape.width = (bits & 0x3FFF) + 1;
    shape.height = ((bits >> 14) & 0x3FFF) + 1;
  } else {
    return;
  }
  shape.kind = DecodeShape::Kind::webp;
}

// The largest image-size property ("ispe") among the first boxes: a grid's
// whole picture rather than its tiles.
void readHeif(HeadReader& file, DecodeShape& shape) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::min<std::int64_t>(file.size(), kHeifSearchBytes)));
  if (!file.read(0, bytes.data(), bytes.size())) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t found = text.find("ispe"); found != std::string_view::npos && found + 16 <= bytes.size();
       found = text.find("ispe", found + 4)) {
    const std::int64_t width = bigEndian(&bytes[found + 8], 4);
    const std::int64_t height = bigEndian(&bytes[found + 12], 4);
    if (width > 0 && height > 0 && width < 1'000'000 && height < 1'000'000 &&
        width * height > shape.width * shape.height) {
      shape.width = width;
      shape.height = height;
    }
  }
  shape.kind = DecodeShape::Kind::heif;
}

// The first directory's size, sample layout and strips or tiles.
void readTiff(HeadReader& file, DecodeShape& shape) {
  const bool little = file.at(0, "II");
  const auto number = [&](const unsigned char* p, int bytes) {
    return little ? littleEndian(p, bytes) : bigEndian(p, bytes);
  };
  unsigned char word[4];
  if (!file.read(4, word, 4)) return;
  const std::int64_t directory = number(word, 4);
  unsigned char countBytes[2];
  if (!file.read(directory, countBytes, 2)) return;
  const int entries = std::min<int>(number(countBytes, 2), 512);
  std::int64_t bitsPerSample = 8, samples = 1, rowsPerStrip = 0, tileLength = 0;
  for (int i = 0; i < entries; ++i) {
    unsigned char entry[12];
    if (!file.read(directory + 2 + 12 * static_cast<std::int64_t>(i), entry, 12)) return;
    const std::uint32_t tag = number(entry, 2);
    const std::uint32_t type = number(entry + 2, 2);
    const std::uint32_t count = number(entry + 4, 4);
    // The first value: inline for short and long values that fit.
    std::int64_t value = 0;
    if (type == 3) {
      if (count <= 2) {
        value = number(entry + 8, 2);
      } else if (unsigned char first[2]; file.read(number(entry + 8, 4), first, 2)) {
        value = number(first, 2);
      }
    } else if (type == 4 && count == 1) {
      value = number(entry + 8, 4);
    } else {
      continue;
    }
    switch (tag) {
      case 256:
        shape.width = value;
        break;
      case 257:
        shape.height = value;
        break;
      case 258:
        bitsPerSample = value;
        break;
      case 277:
        samples = value;
        break;
      case 278:
        rowsPerStrip = value;
        break;
      case 323:
        tileLength = value;
        break;
      default:
        break;
    }
  }
  if (shape.width <= 0 || shape.height <= 0) return;
  shape.bytesPerPixel = static_cast<int>(std::clamp<std::int64_t>(samples, 1, 16) *
                                         std::clamp<std::int64_t>((bitsPerSample + 7) / 8, 1, 8));
  const std::int64_t rows = tileLength > 0 ? tileLength : (rowsPerStrip > 0 ? rowsPerStrip : shape.height);
  shape.rowsPerChunk = std::min(rows, shape.height);
  shape.kind = DecodeShape::Kind::tiff;
}

void readBmp(const HeadReader& file, DecodeShape& shape) {
  const auto& head = file.head();
  if (head.size() < 30) return;
  const std::uint32_t header = littleEndian(&head[14], 4);
  if (header == 12) {
    shape.width = littleEndian(&head[18], 2);
    shape.height = littleEndian(&head[20], 2);
    shape.bytesPerPixel = static_cast<int>(littleEndian(&head[24], 2) + 7) / 8;
  } else if (header >= 40) {
    shape.width = static_cast<std::int32_t>(littleEndian(&head[18], 4));
    shape.height = static_cast<std::int32_t>(littleEndian(&head[22], 4));
    shape.height = shape.height < 0 ? -shape.height : shape.height;
    shape.bytesPerPixel = static_cast<int>(littleEndian(&head[28], 2) + 7) / 8;
  }
  if (shape.width > 0 && shape.height > 0) shape.kind = DecodeShape::Kind::bmp;
}

std::int64_t roundUp(std::int64_t value, std::int64_t step) { return (value + step - 1) / step * step; }

// The coefficients a decode at 1/`shrink` keeps: 64 of two bytes per 8 x 8
// block, the rows and columns of blocks rounded up to whole units as libjpeg
// does, or only the DC coefficient where a progressive image's block becomes
// one pixel (libjpeg scales a subsampled component up through its transform
// where it can, so such a component's blocks give more than one).
std::int64_t coefficientBytes(const DecodeShape& shape, int shrink) {
  if (shape.components <= 0) return shape.width * shape.height * 3 * 2;
  int maxH = 1, maxV = 1;
  for (int c = 0; c < shape.components; ++c) {
    maxH = std::max(maxH, shape.horizontal[c]);
    maxV = std::max(maxV, shape.vertical[c]);
  }
  const int scaled = 8 / shrink;
  std::int64_t bytes = 0;
  for (int c = 0; c < shape.components; ++c) {
    const int h = shape.horizontal[c], v = shape.vertical[c];
    int blockSize = scaled;
    while (blockSize < 8 && (maxH * scaled) % (h * blockSize * 2) == 0 && (maxV * scaled) % (v * blockSize * 2) == 0) {
      blockSize *= 2;
    }
    const bool dcOnly = shape.progressive && blockSize == 1;
    const std::int64_t columns = (shape.width * h + 8 * maxH - 1) / (8 * maxH);
    const std::int64_t rows = (shape.height * v + 8 * maxV - 1) / (8 * maxV);
    bytes += roundUp(columns, h) * roundUp(rows, v) * (dcOnly ? 2 : 64 * 2);
  }
  return bytes;
}

}  // namespace

DecodeShape readDecodeShape(const std::filesystem::path& path, FileType type) {
  DecodeShape shape;
  try {
    HeadReader file(path);
    shape.fileBytes = file.size();
    if (type == FileType::raw) {
      // Camera files are TIFF-like containers: their cost is the preview inside.
      shape.kind = DecodeShape::Kind::raw;
    } else if (file.at(0, "\xFF\xD8")) {
      readJpeg(file, shape);
    } else if (file.at(0, "\x89PNG\r\n\x1A\n")) {
      readPng(file, shape);
    } else if (file.at(0, "RIFF") && file.at(8, "WEBP")) {
      readWebp(file, shape);
    } else if (file.at(4, "ftyp")) {
      readHeif(file, shape);
    } else if (file.at(0, std::string_view("II*\0", 4)) || file.at(0, std::string_view("MM\0*", 4))) {
      readTiff(file, shape);
    } else if (file.at(0, "BM")) {
      readBmp(file, shape);
    }
  } catch (...) {
    // Out of memory for a few kilobytes: the cautious default below.
  }
  if (shape.kind == DecodeShape::Kind::unknown) shape.width = shape.height = 0;
  return shape;
}

std::int64_t expectedDecodeBytes(const DecodeShape& shape) {
  using Kind = DecodeShape::Kind;
  const std::int64_t pixels = shape.width * shape.height;
  // Refused at the header, before anything is decoded.
  if (shape.kind != Kind::unknown && shape.kind != Kind::raw && pixels > kMaxPixels) return kBaseBytes;
  switch (shape.kind) {
    case Kind::jpeg: {
      // Decoded at the smallest DCT scale that still covers the working size,
      // as the decoder does; the scaled rows pass through a few copies.
      const int shrink = jpegShrinkFor(shape.width, shape.height);
      const std::int64_t scaled = ((shape.width + shrink - 1) / shrink) * ((shape.height + shrink - 1) / shrink);
      std::int64_t bytes = kBaseBytes + scaled * std::max(3, shape.components) * 4;
      // Whole-coefficient JPEGs are decoded from the file read into memory.
      if (shape.wholeCoefficients) bytes += shape.fileBytes + coefficientBytes(shape, shrink);
      return bytes;
    }
    case Kind::png: {
      const std::int64_t rows = shape.interlaced ? shape.height : std::min(shape.height, kStreamedRows);
      return kBaseBytes + kWorkingBytes + shape.width * rows * shape.bytesPerPixel;
    }
    case Kind::webp:
      // Decoded at reduced size from the whole file in memory; animations
      // frame by frame at full size.
      return kBaseBytes + kWorkingBytes + shape.fileBytes + (shape.animated ? pixels * 8 : shape.width * 64 * 4);
    case Kind::heif:
      // The whole picture decoded: its planes, the RGB image and a copy.
      return kBaseBytes + (pixels > 0 ? pixels : kTypicalPixels) * 6;
    case Kind::tiff:
      // A strip or a row of tiles read at a time, beside the rows on their way
      // down to the working size.
      return kBaseBytes + kWorkingBytes +
             shape.width * (std::min(shape.height, shape.rowsPerChunk) + std::min(shape.height, kStreamedRows)) *
                 std::max(shape.bytesPerPixel, 3);
    case Kind::bmp:
      // Read whole at 16 bits per channel with alpha, then copied.
      return kBaseBytes + pixels * 14;
    case Kind::raw:
      // The embedded preview read out of the file and decoded whole (turned
      // upright); previews grow with the file.
      return 4 * kBaseBytes + shape.fileBytes * 2;
    case Kind::unknown:
      break;
  }
  return std::min(kBaseBytes + shape.fileBytes * 4, kUnknownCap);
}

}  // namespace zandel::engine
