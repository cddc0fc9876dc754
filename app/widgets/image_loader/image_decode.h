// Decoding one image at the size it is shown: the worker side of the image
// loader. Nothing here may run on the UI thread (debug builds assert it).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace zandel {

// A worker's answer: the image, or why there is none.
struct DecodedImage {
  QImage image;
  QString error;

  bool ok() const { return !image.isNull(); }
};

// The size at which an image of `natural` size fits inside `bound` (a side
// of 0 is free), keeping its aspect ratio; never larger than `natural`.
QSize fitWithin(QSize natural, QSize bound);

// The first frame of the file, turned upright by its EXIF orientation and
// scaled to fit `bound`. Readers that can decode scaled do so (JPEG decodes
// at a fraction of its size); the others decode whole and are scaled here.
DecodedImage decodeImageFile(const QString& path, QSize bound);
DecodedImage decodeImageBytes(const QByteArray& bytes, QSize bound);

// Qt refuses to allocate images above 128 MB by default, which a 48 MP photo
// read whole already passes. Called once by the loader.
void raiseImageAllocationLimit();
inline constexpr int kImageAllocationLimitMb = 1024;

}  // namespace zandel
