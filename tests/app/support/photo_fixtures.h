// The shared photo fixtures and small images made on the spot.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

namespace zandel::testing {

inline QString photoFixturesRoot() { return qEnvironmentVariable("ZANDEL_PHOTO_FIXTURES"); }
inline QString photoFixture(const QString& relative) { return QDir(photoFixturesRoot()).filePath(relative); }
inline bool havePhotoFixtures() { return QDir(photoFixturesRoot()).exists(QStringLiteral("MANIFEST.tsv")); }

// Writes a `size` image of one colour (with a contrasting top-left quarter,
// so orientation shows) as `format` and returns its path.
inline QString writeTestImage(const QString& path, QSize size, const char* format = "JPG",
                              QColor colour = QColor(40, 120, 200)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  for (int y = 0; y < size.height() / 2; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width() / 2; ++x) line[x] = qRgb(250, 200, 20);
  }
  image.save(path, format, 90);
  return path;
}

}  // namespace zandel::testing
