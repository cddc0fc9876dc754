// Small thumbnails of the commit list, decoded off the UI thread at a fixed
// width and kept for the life of the loader. A stand-in for the shared image
// loader until the photo views bring theirs.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace zandel {

class RowThumbnailLoader : public QObject {
  Q_OBJECT

 public:
  explicit RowThumbnailLoader(int decodeWidth, QObject* parent = nullptr);

  // The decoded image: absent while unknown (a decode starts), a null image
  // when the file cannot be decoded.
  std::optional<QImage> image(const QString& path);

  // Decodes `path` at most `width` pixels wide, cropped to a centred square.
  static QImage decodeSquare(const QString& path, int width);

 signals:
  void loaded(const QString& path);

 private:
  int decodeWidth_;
  QHash<QString, QImage> images_;
  QSet<QString> pending_;
};

}  // namespace zandel
