/*
 * Checks the estimate of how much memory decoding a photo takes, made from the file's head. The
 * builders write just enough of each format for its size and layout to be read, with filler where
 * picture data would be; nothing here is a decodable image. The table test writes each head to a
 * temporary folder and compares expectedDecodeBytes with a lower and an upper bound in MiB. JPEG,
 * PNG and HEIF store numbers high byte first and use put16 and put32, while TIFF, BMP and WebP
 * store the low byte first and use le16 and le32.
 */
#include "photo/decode_cost.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel::engine {
namespace {

using Bytes = std::string;

// High byte first: 4000 is 0x0FA0 and is written as 0F A0. The le16 below writes A0 0F.
void put16(Bytes& out, int value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}
void put32(Bytes& out, std::uint32_t value) {
  put16(out, static_cast<int>(value >> 16));
  put16(out, static_cast<int>(value & 0xFFFF));
}
void le16(Bytes& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}
void le32(Bytes& out, std::uint32_t value) {
  le16(out, static_cast<int>(value & 0xFFFF));
  le16(out, static_cast<int>(value >> 16));
}

// The head of a JPEG: an EXIF-sized segment, the frame header (`frame` is the
// SOF marker code; sampling as 0xHV per component) and the first scan's header
// naming `inFirstScan` components.
Bytes jpegHead(int frame, int width, int height, const std::vector<int>& sampling, int inFirstScan) {
  Bytes out = "\xFF\xD8";
  out += "\xFF\xE1";
  // A segment's length counts its own two bytes but not the marker. The filler pushes the frame
  // header more than 9,000 bytes into the file, so a reader has to skip the segment to find the
  // size.
  put16(out, 2 + 9000);
  out += Bytes(9000, 'x');
  out += '\xFF';
  out += static_cast<char>(frame);
  // Length 2, precision 1, height 2, width 2 and count 1 make 8, plus 3 per component: 17 for
  // three. Height comes before width.
  put16(out, 8 + 3 * static_cast<int>(sampling.size()));
  out += '\x08';
  put16(out, height);
  put16(out, width);
  out += static_cast<char>(sampling.size());
  for (std::size_t c = 0; c < sampling.size(); ++c) {
    out += static_cast<char>(c + 1);
    out += static_cast<char>(sampling[c]);
    out += '\0';
  }
  out += "\xFF\xDA";
  // Length 2, count 1 and the three closing bytes make 6, plus 2 per component: 12 for three, 8
  // for one.
  put16(out, 6 + 2 * inFirstScan);
  out += static_cast<char>(inFirstScan);
  for (int c = 0; c < inFirstScan; ++c) {
    out += static_cast<char>(c + 1);
    out += '\0';
  }
  // The explicit length is needed because the text starts with a zero byte, where a plain literal
  // would end.
  out += Bytes("\x00\x3F\x00", 3);
  return out + Bytes(4000, '\x5A');  // entropy-coded data
}

Bytes pngHead(int width, int height, int colourType, int depth, bool interlaced) {
  Bytes out = "\x89PNG\r\n\x1A\n";
  // The header's 13 bytes: width 4, height 4, then one each for depth, colour type, compression,
  // filter and interlacing.
  put32(out, 13);
  out += "IHDR";
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  out += static_cast<char>(depth);
  out += static_cast<char>(colourType);
  out += Bytes("\0\0", 2);
  out += static_cast<char>(interlaced ? 1 : 0);
  return out + Bytes(64, '\0');
}

Bytes heifHead(int width, int height) {
  Bytes out;
  // The box size counts itself: 4 for the size, 8 for the type and brand, 12 of filler.
  put32(out, 24);
  out += "ftypheic";
  out += Bytes(12, '\0');
  out += Bytes(300, 'm');
  // A grid's tiles and the picture itself.
  for (const auto& [w, h] : {std::pair{512, 512}, std::pair{width, height}}) {
    // Size, type, version and flags, width and height, 4 bytes each. The small tile comes first,
    // so an estimate resting on the first size found would fall far below the expected range.
    put32(out, 20);
    out += "ispe";
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(w));
    put32(out, static_cast<std::uint32_t>(h));
  }
  return out + Bytes(200, 'd');
}

// Little-endian, one directory: width, height, bits, samples, rows per strip.
Bytes tiffHead(int width, int height, int rowsPerStrip) {
  Bytes out = Bytes("II*\0", 4);
  le32(out, 8);
  // TIFF wants the tags in ascending order. Each entry holds one long, which fits in the entry
  // itself, so no offsets are needed.
  const std::vector<std::pair<int, int>> entries = {
      {256, width}, {257, height}, {258, 8}, {277, 3}, {278, rowsPerStrip}};
  le16(out, static_cast<int>(entries.size()));
  for (const auto& [tag, value] : entries) {
    le16(out, tag);
    le16(out, 4);  // long
    le32(out, 1);
    le32(out, static_cast<std::uint32_t>(value));
  }
  le32(out, 0);
  return out + Bytes(64, '\0');
}

Bytes bmpHead(int width, int height) {
  Bytes out = "BM";
  le32(out, 0);
  le32(out, 0);
  // The pixels start after the 14-byte file header and the 40-byte information header.
  le32(out, 54);
  le32(out, 40);
  le32(out, static_cast<std::uint32_t>(width));
  // The sign marks the row order: -1500 becomes 0xFFFFFA24, and a reader must take its absolute
  // value as the height.
  le32(out, static_cast<std::uint32_t>(-height));  // top-down
  le16(out, 1);
  le16(out, 24);
  return out + Bytes(64, '\0');
}

Bytes webpHead(int width, int height, bool animated) {
  Bytes out = "RIFF";
  le32(out, 1000);
  out += "WEBPVP8X";
  le32(out, 10);
  out += static_cast<char>(animated ? 0x02 : 0);
  out += Bytes(3, '\0');
  // The format stores each side less one in three bytes: 1000 is written as 999, or E7 03 00.
  for (int value : {width - 1, height - 1}) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>((value >> 16) & 0xFF);
  }
  return out + Bytes(1000, '\0');
}

constexpr double kMiB = 1024.0 * 1024.0;

TEST(DecodeCostTest, ExpectedBytesFollowWhatEachKindOfPhotoHolds) {
  // Bounds from peaks measured one decode at a time (bench/README.md); a
  // progressive JPEG at 1/8 keeps only the DC coefficients of its
  // full-resolution blocks, at 1/4 every coefficient.
  struct Case {
    const char* what;
    const char* name;
    Bytes bytes;
    FileType type;
    double atLeastMiB;
    double atMostMiB;
  };
  // The bounds follow from what must be held at once. One scan per component means 3000 x 2000 x 3
  // coefficients of 2 bytes, 34.3 MiB; an interlaced RGBA picture of 2560 x 1920 takes 18.75 MiB
  // before any overhead. Unreadable or refused files must come out small, not fail.
  const Case cases[] = {
      {"baseline JPEG, 12 MP", "a.jpg", jpegHead(0xC0, 4000, 3000, {0x22, 0x11, 0x11}, 3), FileType::jpeg, 3, 6},
      {"baseline JPEG, 48 MP", "b.jpg", jpegHead(0xC0, 8000, 6000, {0x22, 0x11, 0x11}, 3), FileType::jpeg, 8, 14},
      {"progressive JPEG, 12 MP 4:4:4 at 1/8", "c.jpg", jpegHead(0xC2, 4000, 3000, {0x11, 0x11, 0x11}, 3),
       FileType::jpeg, 3, 8},
      {"progressive JPEG, 12 MP 4:2:0 at 1/8", "d.jpg", jpegHead(0xC2, 4000, 3000, {0x22, 0x11, 0x11}, 3),
       FileType::jpeg, 12, 20},
      {"progressive JPEG, 8 MP 4:4:4 at 1/4", "e.jpg", jpegHead(0xC2, 3264, 2448, {0x11, 0x11, 0x11}, 3),
       FileType::jpeg, 48, 60},
      {"progressive JPEG, 5 MP 4:2:0 at 1/4", "f.jpg", jpegHead(0xC2, 2592, 1944, {0x22, 0x11, 0x11}, 3),
       FileType::jpeg, 16, 24},
      {"progressive JPEG, 48 MP 4:2:0 at 1/8", "g.jpg", jpegHead(0xC2, 8000, 6000, {0x22, 0x11, 0x11}, 3),
       FileType::jpeg, 50, 64},
      {"sequential JPEG in one scan per component", "h.jpg", jpegHead(0xC0, 3000, 2000, {0x11, 0x11, 0x11}, 1),
       FileType::jpeg, 33, 44},
      {"interlaced PNG, 5 MP RGBA", "i.png", pngHead(2560, 1920, 6, 8, true), FileType::png, 20, 26},
      {"PNG, 5 MP RGB", "j.png", pngHead(2560, 1920, 2, 8, false), FileType::png, 8, 14},
      {"HEIC, 12 MP grid", "k.heic", heifHead(4032, 3024), FileType::heic, 60, 80},
      {"TIFF in strips of 8 rows, 7 MP", "l.tif", tiffHead(3000, 2250, 8), FileType::tiff, 9, 16},
      {"TIFF in one strip, 7 MP", "m.tif", tiffHead(3000, 2250, 2250), FileType::tiff, 28, 40},
      {"BMP, 3 MP", "n.bmp", bmpHead(2000, 1500), FileType::bmp, 36, 48},
      {"animated WebP, 1 MP", "o.webp", webpHead(1000, 1000, true), FileType::webp, 10, 16},
      {"WebP, 7 MP", "p.webp", webpHead(3000, 2250, false), FileType::webp, 4, 8},
      {"noise named .jpg", "q.jpg", Bytes("\xFF\xD8\xFF\xE0\x01\x02", 6) + Bytes(300, '\x7F'), FileType::jpeg, 1, 3},
      {"JPEG refused for its size (400 MP)", "r.jpg", jpegHead(0xC2, 20000, 20000, {0x11, 0x11, 0x11}, 3),
       FileType::jpeg, 1, 3},
  };
  QTemporaryDir dir;
  const std::filesystem::path folder = testing::toPath(dir.path());
  for (const Case& c : cases) {
    const auto path = folder / c.name;
    // The unnamed stream closes at the end of the statement, so the whole file is on disk before
    // it is measured.
    std::ofstream(path, std::ios::binary) << c.bytes;
    const double mib = static_cast<double>(expectedDecodeBytes(path, c.type)) / kMiB;
    EXPECT_GE(mib, c.atLeastMiB) << c.what;
    EXPECT_LE(mib, c.atMostMiB) << c.what;
  }
  // A camera RAW file: its embedded preview, which grows with the file.
  const auto raw = folder / "s.cr2";
  std::ofstream(raw, std::ios::binary) << Bytes("II*\0", 4) << Bytes(100, '\0');
  // Extends the file with zeros, so the estimate can only follow its length: 23.8 MiB here, for an
  // expected 48 to 64.
  std::filesystem::resize_file(raw, 25'000'000);
  const double rawMiB = static_cast<double>(expectedDecodeBytes(raw, FileType::raw)) / kMiB;
  EXPECT_GE(rawMiB, 48);
  EXPECT_LE(rawMiB, 64);
}

TEST(DecodeCostTest, WhatIsNoPlainFileIsNeverReadAndCostsLittle) {
  QTemporaryDir dir;
  const std::filesystem::path folder = testing::toPath(dir.path());
  // A missing file and a folder must both give a small figure instead of an error.
  EXPECT_LT(expectedDecodeBytes(folder / "missing.jpg", FileType::jpeg), 4 * kMiB);
  EXPECT_LT(expectedDecodeBytes(folder, FileType::jpeg), 4 * kMiB);
}

}  // namespace
}  // namespace zandel::engine
