// The pixel size and capture facts of a photo, for the details sheet.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zandel {

struct PhotoDetails {
  std::optional<qint64> width;
  std::optional<qint64> height;
  std::optional<QString> make;
  std::optional<QString> model;
  std::optional<QString> iso;
  std::optional<QString> exposure;     // seconds, e.g. "1/250"
  std::optional<QString> fNumber;      // e.g. "14/5"
  std::optional<QString> focalLength;  // millimetres
  std::optional<QString> dateTaken;    // as stored: "2023:07:14 18:30:05"

  // Nothing could be read.
  bool isEmpty() const { return *this == PhotoDetails(); }
  friend bool operator==(const PhotoDetails&, const PhotoDetails&) = default;
};

// Reads the file's header and metadata blocks (never its image data), off the
// UI thread: the pixel size of the first frame from the image header (EXIF
// PixelXDimension/PixelYDimension when the header has none), the camera facts
// from the EXIF tags. An unreadable file gives the empty value; never fails.
QCoro::Task<PhotoDetails> loadPhotoDetails(QString path);

// The same, on the calling thread.
PhotoDetails readPhotoDetails(const QString& path);

}  // namespace zandel
