/*
 * Works out a photo's pixel size and camera facts from a small part of its file. The first 16
 * bytes choose a walker for JPEG, PNG or WebP, which steps from block to block, collects the
 * metadata and notes the size when a header gives it; other files yield their leading bytes. The
 * collected bytes then go to the EXIF reader and, when the size is still unknown, to Qt's image
 * reader. Damage partway through ends a walk but keeps what was gathered, so details can be partly
 * filled. The asynchronous entry point runs the same reading on a worker thread.
 */
#include "services/photos/photo_details.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "services/core/off_thread.h"
#include "services/photos/exif_reader.h"
#include "services/storage/plain_file.h"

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

// The explicit length of 4 matters because both marks contain a zero byte: without it "MM\0*"
// would be cut to "MM" and match far more files.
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
  // The buffer carries no file name, so the format is judged by the bytes, and a wrong extension
  // does no harm.
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::nullopt;
  return size;
}

// A missing tag and one holding only blanks both give nullopt, so callers never get an empty text.
std::optional<QString> trimmedText(const ExifTags& tags, ExifDirectory directory, quint16 tag) {
  const auto text = tags.text(directory, tag);
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// The parts of a file that hold its header and metadata, never its image
// data: JPEG segments before the scan, PNG chunks but the image data, WebP
// chunks without their image payloads, each with the size its header gives.
// Other containers (TIFF, RAW, HEIF) keep their metadata near the start and
// point into the file by offsets: their first kMetadataHead bytes.
struct MetadataBytes {
  QByteArray bytes;
  std::optional<QSize> size;  // when known without the image data
};

constexpr qint64 kMetadataHead = 8 * 1024 * 1024;
// Tested before each block is added, so the last block may carry the total past this limit.
constexpr qint64 kMaxMetadata = 16 * 1024 * 1024;

// Reads `size` bytes, highest first: 0B D0 gives 0x0BD0 = 3024. The caller must make sure that at
// + size stays within `bytes`, and more than 4 bytes would push the first ones out of the result.
quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size) {
  quint32 value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<quint8>(bytes[at + i]);
  return value;
}

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size) {
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<quint8>(bytes[at + i]);
  return value;
}

// Reads `count` bytes at `at`; false when the file ends first.
bool readAt(QFile& file, qint64 at, qint64 count, QByteArray& out) {
  // Appends to `out` instead of replacing it, and leaves it untouched on failure, so a block cut
  // short by the end of the file never gets in.
  if (!file.seek(at)) return false;
  const QByteArray part = file.read(count);
  if (part.size() != count) return false;
  out += part;
  return true;
}

std::optional<MetadataBytes> jpegHeader(QFile& file) {
  MetadataBytes found;
  if (!readAt(file, 0, 2, found.bytes)) return std::nullopt;
  qint64 pos = 2;
  while (found.bytes.size() < kMaxMetadata) {
    QByteArray head;
    // Anything but 0xFF here means the chain of segments is broken; the walk stops with what it
    // has.
    if (!readAt(file, pos, 2, head) || static_cast<quint8>(head[0]) != 0xFF) break;
    const quint8 marker = static_cast<quint8>(head[1]);
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // These markers stand alone, with no length field after them, so only their two bytes are
    // copied and skipped.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      found.bytes += head;
      pos += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // the image data
    QByteArray length;
    if (!readAt(file, pos + 2, 2, length)) break;
    // The length counts its own two bytes but not the marker, so a segment fills 2 + size bytes in
    // the file, and a value below 2 cannot be right.
    const qint64 size = bigEndian(length, 0, 2);
    const qsizetype start = found.bytes.size();
    if (size < 2 || !readAt(file, pos, 2 + size, found.bytes)) break;
    // Start of frame (not DHT, JPG, DAC): precision, height, width.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // Counted from `start`: marker at 0, length at 2, precision at 4, height at 5, width at 7. A
    // size of 7 means 9 bytes were read, just enough for the width's last byte at 8. The first
    // frame found wins.
    if (frame && !found.size && size >= 7) {
      found.size = QSize(static_cast<int>(bigEndian(found.bytes, start + 7, 2)),
                         static_cast<int>(bigEndian(found.bytes, start + 5, 2)));
    }
    pos += 2 + size;
  }
  // The walk stops before the scan, so an end-of-image marker is added to close the shortened
  // stream.
  found.bytes += QByteArray("\xFF\xD9", 2);
  return found;
}

std::optional<MetadataBytes> pngChunks(QFile& file) {
  MetadataBytes found;
  if (!readAt(file, 0, 8, found.bytes)) return std::nullopt;
  qint64 pos = 8;
  while (found.bytes.size() < kMaxMetadata) {
    QByteArray head;
    if (!readAt(file, pos, 8, head)) break;
    // Covers the data only; the length field, type and checksum add 4 bytes each, hence the 12 +
    // length below.
    const qint64 length = bigEndian(head, 0, 4);
    const QByteArray type = head.mid(4, 4);
    const qsizetype start = found.bytes.size();
    // Image data is passed over without being read, but the walk goes on, since metadata chunks
    // may also follow it.
    if (type != "IDAT" && !readAt(file, pos, 12 + length, found.bytes)) break;
    if (type == "IHDR" && length >= 8) {
      // The chunk's data starts 8 bytes after `start`, with the width first and the height 4 bytes
      // later.
      found.size = QSize(static_cast<int>(bigEndian(found.bytes, start + 8, 4)),
                         static_cast<int>(bigEndian(found.bytes, start + 12, 4)));
    }
    if (type == "IEND") break;
    pos += 12 + length;
  }
  return found;
}

std::optional<MetadataBytes> webpChunks(QFile& file) {
  MetadataBytes found;
  if (!readAt(file, 0, 12, found.bytes)) return std::nullopt;
  qint64 pos = 12;
  while (found.bytes.size() < kMaxMetadata) {
    QByteArray head;
    if (!readAt(file, pos, 8, head)) break;
    const QByteArray type = head.left(4);
    const qint64 size = littleEndian(head, 4, 4);
    // RIFF chunks are padded to an even length, but the stored size leaves the pad byte out: a
    // size of 5 takes 6 bytes plus the 8-byte header. Without this, the walk would be off by one
    // after an odd chunk.
    const qint64 padded = size + (size & 1);
    if (type == "VP8X" || type == "EXIF" || type == "XMP " || type == "ICCP") {
      QByteArray chunk;
      if (!readAt(file, pos, 8 + padded, chunk)) break;
      if (type == "VP8X" && size >= 10) {
        // After the 8-byte header and 4 bytes of flags come two 24-bit numbers, each one less than
        // the real side: FF 0F 00 reads as 4095 and means 4096 pixels.
        found.size =
            QSize(static_cast<int>(littleEndian(chunk, 12, 3) + 1), static_cast<int>(littleEndian(chunk, 15, 3) + 1));
      }
      found.bytes += chunk;
    } else if (!found.size && (type == "VP8 " || type == "VP8L")) {
      // The frame header holds the size; the rest is image data.
      QByteArray frame;
      if (type == "VP8 " && size >= 10 && readAt(file, pos + 8, 10, frame)) {
        // Three bytes of frame tag and three of start code come first. The low 14 bits of each
        // number are the side; the top two are a scaling hint and are masked off.
        found.size = QSize(static_cast<int>(littleEndian(frame, 6, 2) & 0x3FFF),
                           static_cast<int>(littleEndian(frame, 8, 2) & 0x3FFF));
      } else if (type == "VP8L" && size >= 5 && readAt(file, pos + 8, 5, frame)) {
        // After one signature byte, width and height less one are packed into 14 bits each, the
        // width lowest.
        const quint32 bits = littleEndian(frame, 1, 4);
        found.size = QSize(static_cast<int>((bits & 0x3FFF) + 1), static_cast<int>(((bits >> 14) & 0x3FFF) + 1));
      }
    }
    pos += 8 + padded;
  }
  return found;
}

// Drops a size with a zero or negative side, so that readPhotoDetails tries its other sources
// instead of showing it.
std::optional<MetadataBytes> withPlausibleSize(std::optional<MetadataBytes> found) {
  if (found && found->size && found->size->isEmpty()) found->size.reset();
  return found;
}

std::optional<MetadataBytes> metadataOf(QFile& file) {
  const QByteArray head = file.read(16);
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  // The walkers seek to absolute positions, so the 16 bytes already consumed do not matter to
  // them; the plain read further down has to rewind first.
  if (head.startsWith("\xFF\xD8")) return withPlausibleSize(jpegHeader(file));
  if (head.startsWith("\x89PNG\r\n\x1A\n")) return withPlausibleSize(pngChunks(file));
  if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return withPlausibleSize(webpChunks(file));
  if (!file.seek(0)) return std::nullopt;
  MetadataBytes found;
  found.bytes = file.read(kMetadataHead);
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return found;
}

}  // namespace

PhotoDetails readPhotoDetails(const QString& path) {
  QFile file;
  if (openPlainFile(file, path)) return {};
  const auto metadata = metadataOf(file);
  if (!metadata) return {};
  const QByteArray& bytes = metadata->bytes;

  const ExifTags tags = ExifTags::read(bytes);
  PhotoDetails details;
  // Sources in order: the walker's size, the image reader, then the EXIF dimensions. A RAW file
  // gets nothing from the first two and so ends at the EXIF values.
  if (const auto size = metadata->size ? metadata->size : headerSize(path, bytes)) {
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
    // The path is captured by value because the work runs on another thread; whatever it throws
    // surfaces at the co_await and becomes the empty value.
    auto reading = onWorkerThread([path] { return readPhotoDetails(path); });
    co_return co_await std::move(reading);
  } catch (...) {
    co_return PhotoDetails();
  }
}

}  // namespace zandel
