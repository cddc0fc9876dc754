#include "widgets/image_loader/image_decode.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QThread>
#include <QTransform>

#include <functional>

#include "services/photos/exif_reader.h"

namespace zandel {
namespace {

void assertOffUiThread() {
  Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread(),
             "decodeImage", "images are decoded on the loader's workers, never on the UI thread");
}

// Painting is fastest from these two formats, and a worker pays for the
// conversion instead of every paint.
QImage forPainting(QImage image) {
  const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (image.format() != format) image.convertTo(format);
  return image;
}

constexpr quint16 kOrientationTag = 0x0112;
constexpr qint64 kWholeFileLimit = 64LL * 1024 * 1024;

// The EXIF orientation (1 to 8) of bytes Qt found none in; 1 when absent.
// HEIF files are turned by their own rotation box, never by EXIF.
int exifOrientation(const QByteArray& head) {
  const std::optional<qint64> value = ExifTags::read(head).firstInteger(ExifDirectory::primaryImage, kOrientationTag);
  return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
}

QImage turned(QImage image, int orientation) {
  const auto rotated = [](const QImage& i, int degrees) { return i.transformed(QTransform().rotate(degrees)); };
  switch (orientation) {
    case 2:
      return image.mirrored(true, false);
    case 3:
      return image.mirrored(true, true);
    case 4:
      return image.mirrored(false, true);
    case 5:
      return rotated(image, 90).mirrored(true, false);
    case 6:
      return rotated(image, 90);
    case 7:
      return rotated(image, 90).mirrored(false, true);
    case 8:
      return rotated(image, 270);
    default:
      return image;
  }
}

// `head` gives the bytes to look for EXIF in where Qt's reader has no eye
// for it.
DecodedImage decode(QImageReader& reader, QSize bound, const std::function<QByteArray()>& head) {
  assertOffUiThread();
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  // A header may claim any size: decoders keep buffers of the whole image
  // (libjpeg's progressive mode does, outside Qt's allocation check), so a
  // few bytes could ask for gigabytes. Beyond what the limit allows whole,
  // the image counts as unreadable.
  if (stored.isValid() && qint64(stored.width()) * stored.height() * 4 > qint64(kImageAllocationLimitMb) << 20) {
    return DecodedImage{{}, QStringLiteral("image too large: %1x%2").arg(stored.width()).arg(stored.height())};
  }
  int orientation = 1;
  const QByteArray format = reader.format();
  // Qt reads the orientation of JPEG and TIFF itself (and rightly ignores a
  // tag of the wrong type); HEIF is turned by its own rotation box. WebP and
  // PNG carry EXIF that Qt's readers leave unread.
  if (reader.transformation() == QImageIOHandler::TransformationNone && (format == "webp" || format == "png")) {
    orientation = exifOrientation(head());
    if (orientation != 1) reader.setAutoTransform(false);
  }
  const bool sideways = (reader.transformation() & QImageIOHandler::TransformationRotate90) || orientation >= 5;
  // The scaled size applies before the orientation turns the image.
  const QSize storedBound = sideways ? bound.transposed() : bound;
  if (stored.isValid()) {
    const QSize target = fitWithin(stored, storedBound);
    if (target != stored) reader.setScaledSize(target);
  }
  QImage image = reader.read();
  if (image.isNull()) return DecodedImage{{}, reader.errorString()};
  if (!stored.isValid()) {
    // The reader could not tell the size beforehand: scale what it read.
    const QSize target = fitWithin(image.size(), bound);
    if (target != image.size()) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  image = turned(std::move(image), orientation);
  return DecodedImage{forPainting(std::move(image)), {}};
}

}  // namespace

QSize fitWithin(QSize natural, QSize bound) {
  if (natural.isEmpty()) return natural;
  double scale = 1.0;
  if (bound.width() > 0) scale = std::min(scale, double(bound.width()) / natural.width());
  if (bound.height() > 0) scale = std::min(scale, double(bound.height()) / natural.height());
  if (scale >= 1.0) return natural;
  return QSize(std::max(1, qRound(natural.width() * scale)), std::max(1, qRound(natural.height() * scale)));
}

DecodedImage decodeImageFile(const QString& path, QSize bound) {
  QImageReader reader(path);
  return decode(reader, bound, [&path] {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.size() <= kWholeFileLimit ? file.readAll() : QByteArray();
  });
}

DecodedImage decodeImageBytes(const QByteArray& bytes, QSize bound) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return decode(reader, bound, [&bytes] { return bytes; });
}

void raiseImageAllocationLimit() {
  if (QImageReader::allocationLimit() < kImageAllocationLimitMb)
    QImageReader::setAllocationLimit(kImageAllocationLimitMb);
}

}  // namespace zandel
