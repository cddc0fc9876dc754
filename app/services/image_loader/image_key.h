// What the image loader decodes: a photo's path, the size it is shown at and
// where its pixels come from. The key of the decoded-image cache.
#pragma once

#include <QHashFunctions>
#include <QSize>
#include <QString>

namespace zandel {

enum class ImageSource {
  file,        // the file at `path`
  rawPreview,  // the JPEG preview the engine extracts from the RAW file at `path`
  bytes,       // bytes the requester supplies (photo-library copies held in memory)
};

struct ImageKey {
  QString path;
  // The largest size to decode at, in device pixels; the image keeps its
  // aspect ratio and is never enlarged. A side of 0 leaves that side free,
  // so (320, 0) means "320 wide" and (0, 0) the image's own size.
  QSize bound;
  ImageSource source = ImageSource::file;

  static ImageKey atWidth(const QString& path, int width, ImageSource source = ImageSource::file) {
    return ImageKey{path, QSize(width, 0), source};
  }
  static ImageKey within(const QString& path, QSize bound, ImageSource source = ImageSource::file) {
    return ImageKey{path, bound, source};
  }

  friend bool operator==(const ImageKey&, const ImageKey&) = default;
};

inline size_t qHash(const ImageKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.path, key.bound.width(), key.bound.height(), static_cast<int>(key.source));
}

}  // namespace zandel
