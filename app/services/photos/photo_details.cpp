#include "services/photos/photo_details.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "services/photos/exif_reader.h"
#include "services/core/off_thread.h"

namespace zandel {
namespace {

enum Tag : quint16 {
  kMake = 0x010F,
  kModel = 0x0110,
  kExposureTime = 0x829A,
  kFNumber = 0x829D,
  kIsoSpeedRatings = 0x8827,
  kDateTimeOriginal = 0x9003,
  kFocalLength = 0x920A,
  kPixelXDimension = 0xA002,
  kPixelYDimension = 0xA003,
};

bool isTiffContainer(const QByteArray& bytes) {
  return bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
}

// The size of the first frame from the image header, without decoding it.
std::optional<QSize> headerSize(const QString& path, const QByteArray& bytes) {
  // A RAW file is a TIFF container whose first frame is a small thumbnail:
  // its size is not the photo's.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (isTiffContainer(bytes) && suffix != QLatin1String("tif") && suffix != QLatin1String("tiff")) return std::nullopt;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::nullopt;
  return size;
}

std::optional<QString> trimmedText(const ExifTags& tags, ExifDirectory directory, quint16 tag) {
  const auto text = tags.text(directory, tag);
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

PhotoDetails readPhotoDetails(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {};

  const ExifTags tags = ExifTags::read(bytes);
  PhotoDetails details;
  if (const auto size = headerSize(path, bytes)) {
    details.width = size->width();
    details.height = size->height();
  } else {
    details.width = tags.firstInteger(ExifDirectory::exif, kPixelXDimension);
    details.height = tags.firstInteger(ExifDirectory::exif, kPixelYDimension);
  }
  details.make = trimmedText(tags, ExifDirectory::primaryImage, kMake);
  details.model = trimmedText(tags, ExifDirectory::primaryImage, kModel);
  details.iso = trimmedText(tags, ExifDirectory::exif, kIsoSpeedRatings);
  details.exposure = trimmedText(tags, ExifDirectory::exif, kExposureTime);
  details.fNumber = trimmedText(tags, ExifDirectory::exif, kFNumber);
  details.focalLength = trimmedText(tags, ExifDirectory::exif, kFocalLength);
  details.dateTaken = trimmedText(tags, ExifDirectory::exif, kDateTimeOriginal);
  return details;
}

QCoro::Task<PhotoDetails> loadPhotoDetails(QString path) {
  try {
    auto reading = onWorkerThread([path] { return readPhotoDetails(path); });
    co_return co_await std::move(reading);
  } catch (...) {
    co_return PhotoDetails();
  }
}

}  // namespace zandel
