#include "services/image_loader/image_decode.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QThread>
#include <QTransform>

#include "services/image_loader/decode_budget.h"
#include "services/image_loader/decode_cost.h"
#include "services/image_loader/webp_decode.h"
#include "services/photos/exif_reader.h"
#include "services/storage/plain_file.h"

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
// Enough for the headers of every format read here (a JPEG's frame header
// may follow large EXIF and colour-profile segments).
constexpr qint64 kHeadBytes = 256 * 1024;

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

// Of the sizes `stored` takes upright and turned a quarter, the larger: the
// cost before the orientation is known.
QSize largerFit(QSize stored, QSize bound) {
  const QSize upright = fitWithin(stored, bound);
  const QSize sideways = fitWithin(stored, bound.transposed());
  return area(upright) >= area(sideways) ? upright : sideways;
}

int bytesPerPixel(QImage::Format format) {
  if (format == QImage::Format_Invalid) return 4;
  return std::max(1, (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
}

// Waits in `budget` for what the decode will hold, or says why it does not run.
std::optional<DecodeBudget::Hold> reserve(DecodeBudget& budget, qint64 bytes, QSize stored, QString* error) {
  if (bytes > budget.capacity()) {
    *error = QStringLiteral("image too large to show: %1x%2").arg(stored.width()).arg(stored.height());
    return std::nullopt;
  }
  std::optional<DecodeBudget::Hold> hold = budget.acquire(bytes);
  if (!hold) *error = QStringLiteral("decode given up");
  return hold;
}

// What the decode reads: an open plain file or bytes already in memory. The
// format comes from the bytes alone, as for a file under the wrong name.
struct Input {
  QIODevice& device;
  qint64 bytesReadWhole;  // what reading it whole adds to memory (0 for bytes held already)
};

DecodedImage decodeWebpInput(Input& input, const WebpHeader& header, QSize bound, DecodeBudget& budget) {
  const DecodeCost cost{largerFit(header.canvas, bound), 4, header.decoderBytes(), input.bytesReadWhole};
  QString error;
  const auto hold = reserve(budget, cost.peakBytes(largerFit(header.canvas, bound)), header.canvas, &error);
  if (!hold) return DecodedImage{{}, error};
  QByteArray file = input.device.readAll();
  const int orientation = exifOrientation(file);
  const QSize target = fitWithin(header.canvas, orientation >= 5 ? bound.transposed() : bound);
  QImage image = decodeWebp(file, header, target, &error);
  file = QByteArray();
  if (image.isNull()) return DecodedImage{{}, error};
  return DecodedImage{forPainting(turned(std::move(image), orientation)), {}};
}

DecodedImage decode(Input input, QSize bound, DecodeBudget* given) {
  assertOffUiThread();
  DecodeBudget fallback(kDefaultDecodeBudgetBytes);
  DecodeBudget& budget = given ? *given : fallback;
  const QByteArray head = input.device.peek(kHeadBytes);
  // Qt's WebP reader never gets a WebP: it decodes whole and sizes an
  // animation's canvas just to tell its size.
  if (const std::optional<WebpHeader> webp = readWebpHeader(head)) return decodeWebpInput(input, *webp, bound, budget);

  QImageReader reader(&input.device);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  const QByteArray format = reader.format();
  // Qt reads the orientation of JPEG and TIFF itself (and rightly ignores a
  // tag of the wrong type); HEIF is turned by its own rotation box. PNG
  // carries EXIF that Qt's reader leaves unread, anywhere in the file.
  const bool exifOfOurOwn = reader.transformation() == QImageIOHandler::TransformationNone && format == "png";
  const bool turnedByReader = reader.transformation() & QImageIOHandler::TransformationRotate90;
  // The scaled size applies before the orientation turns the image.
  QSize target = stored.isValid() ? exifOfOurOwn ? largerFit(stored, bound)
                                                 : fitWithin(stored, turnedByReader ? bound.transposed() : bound)
                                  : QSize();
  qint64 bytes = budget.capacity();  // a size the header does not tell: alone
  if (stored.isValid()) {
    DecodeCost cost{stored, bytesPerPixel(reader.imageFormat()), 0, 0};
    if (format == "jpeg") {
      cost.produced = jpegDecodeSize(stored, target);
      cost.decoderBytes = jpegCoefficientBytes(head);
    } else if (format == "heic" || format == "heif") {
      // libheif's planes and its interleaved copy beside Qt's image; the
      // reader holds the file whole.
      cost.decoderBytes = 6 * area(stored);
      cost.inputBytes = input.bytesReadWhole;
    }
    if (exifOfOurOwn && input.bytesReadWhole <= kWholeFileLimit) cost.inputBytes = input.bytesReadWhole;
    bytes = cost.peakBytes(target);
  }
  QString error;
  const auto hold = reserve(budget, bytes, stored, &error);
  if (!hold) return DecodedImage{{}, error};

  int orientation = 1;
  if (exifOfOurOwn && input.bytesReadWhole <= kWholeFileLimit) {
    const qint64 at = input.device.pos();
    orientation = exifOrientation(input.device.readAll());
    input.device.seek(at);
    if (orientation != 1) reader.setAutoTransform(false);
    target = fitWithin(stored, orientation >= 5 ? bound.transposed() : bound);
  }
  if (stored.isValid() && target != stored) reader.setScaledSize(target);
  QImage image = reader.read();
  if (image.isNull()) return DecodedImage{{}, reader.errorString()};
  if (!stored.isValid()) {
    // The reader could not tell the size beforehand: scale what it read.
    const QSize fitted = fitWithin(image.size(), bound);
    if (fitted != image.size()) image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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

DecodedImage decodeImageFile(const QString& path, QSize bound, DecodeBudget* budget) {
  QFile file;
  if (const std::optional<QString> refused = openPlainFile(file, path)) return DecodedImage{{}, *refused};
  return decode(Input{file, file.size()}, bound, budget);
}

DecodedImage decodeImageBytes(const QByteArray& bytes, QSize bound, DecodeBudget* budget) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return decode(Input{buffer, 0}, bound, budget);
}

std::optional<QSize> imageHeaderSize(const QString& path) {
  QFile file;
  if (openPlainFile(file, path)) return std::nullopt;
  if (const std::optional<WebpHeader> webp = readWebpHeader(file.peek(kHeadBytes))) {
    // A WebP's EXIF orientation lies past its picture: the stored size.
    return webp->canvas;
  }
  QImageReader reader(&file);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (!size.isValid()) return std::nullopt;
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  return size;
}

void raiseImageAllocationLimit() {
  if (QImageReader::allocationLimit() < kImageAllocationLimitMb)
    QImageReader::setAllocationLimit(kImageAllocationLimitMb);
}

}  // namespace zandel
