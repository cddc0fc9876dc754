/*
 * Draws test pictures in code and writes them to disk, so that the tests need no image files of
 * their own. Photos come from a seeded generator and can be blurred, screenshots are fixed
 * drawings, and one writer splices a hand-built EXIF block into a JPEG that Qt encoded. That block
 * is assembled from small helpers that append little-endian numbers and whole directories, with
 * offsets worked out before the bytes are written. A guard object also points the engine's data
 * folder at a temporary one.
 */
#include "zandel_bridge/src/engine_test_photos.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine_paths.h"

namespace zandel::testing {

// One generator feeds everything in a fixed order: waves, base colour, one noise value per pixel,
// then the ellipses. Adding or moving a draw changes the picture of every seed, and the size
// affects the ellipses because the noise uses up draws per pixel.
QImage syntheticPhoto(int seed, int width, int height) {
  std::mt19937 random(static_cast<unsigned>(seed) * 7919u + 13u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Wave {
    double fx, fy, phase, amplitude;
    int channel;
  };
  std::vector<Wave> waves;
  for (int i = 0; i < 12; ++i) {
    // Braces evaluate from left to right, which fixes which draw goes to which field. The index
    // modulo 3 gives each colour channel four of the twelve waves.
    waves.push_back(
        {(unit(random) - 0.5) * 0.12, (unit(random) - 0.5) * 0.12, unit(random) * 6.28, 20 + unit(random) * 40, i % 3});
  }
  double base[3] = {60 + unit(random) * 120, 60 + unit(random) * 120, 60 + unit(random) * 120};
  std::normal_distribution<double> noise(0.0, 3.0);
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      double c[3] = {base[0], base[1], base[2]};
      // Shapes scale with the picture, so a resized copy shows the same scene.
      const double sx = x * 640.0 / width;
      // Row 120 of a picture 240 high and row 240 of one 480 high both give 240, so the waves have
      // the same phase at the same relative place.
      const double sy = y * 480.0 / height;
      for (const auto& w : waves) c[w.channel] += w.amplitude * std::sin(w.fx * sx + w.fy * sy + w.phase);
      // One value is added to all three channels, so the noise changes brightness and not hue. The
      // clamp is needed: a base of up to 180 plus four waves of up to 60 can reach 420, too much
      // for a byte.
      const double shared = noise(random);
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = static_cast<uchar>(std::clamp(c[k] + shared, 0.0, 255.0));
    }
  }
  // Hard-edged shapes give the scene the detail a focused photo has.
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 24; ++i) {
    painter.setBrush(QColor(static_cast<int>(unit(random) * 255), static_cast<int>(unit(random) * 255),
                            static_cast<int>(unit(random) * 255)));
    const double r = (0.02 + unit(random) * 0.06) * width;
    painter.drawEllipse(QPointF(unit(random) * width, unit(random) * height), r, r);
  }
  painter.end();
  return image;
}

// Each pass blurs along rows and then along columns, which equals a square box at less cost. Zero
// passes return the picture merely converted to RGB888.
QImage blurred(const QImage& source, int radius, int passes) {
  QImage image = source.convertToFormat(QImage::Format_RGB888);
  const int w = image.width();
  const int h = image.height();
  for (int pass = 0; pass < passes; ++pass) {
    for (int direction = 0; direction < 2; ++direction) {
      // Results go to a second image, since writing in place would feed already blurred pixels
      // into their neighbours.
      QImage out = image;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int sum[3] = {0, 0, 0};
          int count = 0;
          for (int d = -radius; d <= radius; ++d) {
            // Positions outside the picture repeat the edge pixel, so the divisor stays 2 * radius
            // + 1. With radius 1 at x = 0 the columns are 0, 0 and 1: values 10 and 40 give (10 +
            // 10 + 40) / 3 = 20.
            const int sx = direction == 0 ? std::clamp(x + d, 0, w - 1) : x;
            const int sy = direction == 1 ? std::clamp(y + d, 0, h - 1) : y;
            const uchar* p = image.constScanLine(sy) + sx * 3;
            for (int k = 0; k < 3; ++k) sum[k] += p[k];
            ++count;
          }
          uchar* q = out.scanLine(y) + x * 3;
          for (int k = 0; k < 3; ++k) q[k] = static_cast<uchar>(sum[k] / count);
        }
      }
      image = out;
    }
  }
  return image;
}

// Uses no random numbers. Drawing text needs a running QGuiApplication, and the glyphs depend on
// the fonts installed.
QImage syntheticScreenshot(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(QColor(240, 240, 240));
  QPainter painter(&image);
  painter.fillRect(0, 0, width, 40, QColor(45, 90, 160));
  painter.fillRect(0, 40, 180, height - 40, QColor(225, 228, 232));
  painter.setPen(QColor(30, 30, 30));
  for (int i = 0; i < 12; ++i) {
    painter.drawText(200, 80 + i * 36, QStringLiteral("Settings item number %1 with some text").arg(i));
    painter.drawLine(200, 90 + i * 36, width - 20, 90 + i * 36);
  }
  painter.fillRect(width - 160, height - 60, 140, 40, QColor(0, 120, 215));
  painter.end();
  return image;
}

void saveImage(const QImage& image, const std::filesystem::path& path, int quality) {
  std::filesystem::create_directories(path.parent_path());
  // A failed ASSERT leaves only this function. The calling test is marked as failed but runs on.
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), nullptr, quality)) << path;
}

namespace {

// A little-endian TIFF block of ASCII entries: IFD0 (with the pointer to the
// EXIF IFD) and the EXIF IFD, values after each directory.
struct AsciiEntry {
  std::uint16_t tag;
  std::string value;
};

void put16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void put32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One directory at `start` (offset from the TIFF header); `pointer` adds the
// EXIF IFD pointer entry pointing right after this directory's values.
QByteArray directory(const std::vector<AsciiEntry>& entries, std::uint32_t start, bool pointer,
                     std::uint32_t* end = nullptr) {
  const std::uint16_t count = static_cast<std::uint16_t>(entries.size() + (pointer ? 1 : 0));
  // Values start after the 2-byte count, 12 bytes per entry and the 4-byte link to the next
  // directory. For a start of 8 with one entry and the pointer that is 8 + 2 + 24 + 4 = 38.
  // "Testcam" with its NUL takes 8 bytes, so the next directory begins at 46.
  std::uint32_t data = start + 2 + 12 * count + 4;
  QByteArray head;
  QByteArray values;
  put16(head, count);
  for (const auto& entry : entries) {
    // The closing NUL belongs to an ASCII value and is included in its size.
    const std::string text = entry.value + '\0';
    put16(head, entry.tag);
    put16(head, 2);  // ASCII
    put32(head, static_cast<std::uint32_t>(text.size()));
    // TIFF keeps values of up to 4 bytes in the entry itself instead of an offset: "123" with its
    // NUL fits, "1234" does not.
    if (text.size() <= 4) {
      QByteArray inline_(text.data(), static_cast<int>(text.size()));
      inline_.resize(4, '\0');
      head.append(inline_);
    } else {
      put32(head, data + static_cast<std::uint32_t>(values.size()));
      values.append(text.data(), static_cast<int>(text.size()));
      // Keeps the next offset even, as TIFF asks. The padding is not part of the size written in
      // the entry.
      if (values.size() % 2 != 0) values.append('\0');
    }
  }
  const std::uint32_t after = data + static_cast<std::uint32_t>(values.size());
  // TIFF wants entries sorted by tag, and this one comes last, so the tags passed in must be
  // ascending and below 0x8769 when `pointer` is set.
  if (pointer) {
    put16(head, 0x8769);
    put16(head, 4);  // LONG
    put32(head, 1);
    put32(head, after);
  }
  put32(head, 0);  // no next directory
  if (end != nullptr) *end = after;
  return head + values;
}

}  // namespace

void saveJpegWithCapture(const QImage& image, const std::filesystem::path& path, const std::string& takenAt,
                         const std::string& subseconds, const std::string& make, int quality) {
  std::filesystem::create_directories(path.parent_path());
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG", quality));
  }
  std::uint32_t exifStart = 0;
  // The explicit length keeps the NUL byte, at which a plain C string would end. The number after
  // it says that the first directory starts at offset 8, right behind this header.
  QByteArray tiff("II*\0", 4);
  put32(tiff, 8);
  tiff += directory({{0x010F, make}}, 8, true, &exifStart);
  std::vector<AsciiEntry> exif = {{0x9003, takenAt}};
  if (!subseconds.empty()) exif.push_back({0x9291, subseconds});
  tiff += directory(exif, exifStart, false);
  QByteArray app1("\xFF\xE1", 2);
  put16(app1, 0);  // length, big-endian, set below
  app1 += QByteArray("Exif\0\0", 6) + tiff;
  // The length counts its own two bytes but not the marker. With the default make and no
  // sub-seconds the segment is 94 bytes, so 92 is stored as 00 5C.
  const int length = app1.size() - 2;
  app1[2] = static_cast<char>(length >> 8);
  app1[3] = static_cast<char>(length & 0xFF);
  jpeg.insert(2, app1);  // right after the start-of-image marker
  QFile file(QString::fromStdString(path.string()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(jpeg), jpeg.size());
}

std::filesystem::path toPath(const QString& path) { return std::filesystem::path(path.toStdString()); }

ScopedEngineDataDir::ScopedEngineDataDir() {
  setenv(engine::kEngineDataDirVariable, dir_.path().toLocal8Bit().constData(), 1);
}

// Removes the variable and does not bring back an earlier value, so two of these must not overlap.
// The folder itself is deleted afterwards, with the member.
ScopedEngineDataDir::~ScopedEngineDataDir() { unsetenv(engine::kEngineDataDirVariable); }

}  // namespace zandel::testing
