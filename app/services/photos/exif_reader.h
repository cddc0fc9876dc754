// EXIF tags of a photo file, read with libexif from the file's bytes. The
// container is recognised by its first bytes: JPEG, TIFF (which covers the
// TIFF-based RAW formats), PNG, WebP, and HEIC/AVIF; anything else has no tags.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zandel {

enum class ExifDirectory { primaryImage, exif };

class ExifTags {
 public:
  // No tags (a file without EXIF, or one the reader does not know).
  ExifTags() = default;
  static ExifTags read(const QByteArray& fileBytes);

  bool isEmpty() const { return !data_; }

  // The printable text of a tag: text up to its first NUL, integers in
  // decimal, rationals reduced ("10/2500" is "1/250", "50/1" is "50"),
  // several values as "[a, b]". Absent for a missing tag, a tag without
  // values, and a rational with a zero denominator.
  std::optional<QString> text(ExifDirectory directory, quint16 tag) const;
  // The first value of a tag as an integer: a byte or an integer as it is, a
  // rational divided toward zero, 0 for any other kind of value. Absent for a
  // missing tag, a tag without values, and a zero denominator.
  std::optional<qint64> firstInteger(ExifDirectory directory, quint16 tag) const;

  // The bytes handed to libexif for a file: its EXIF block, a TIFF block
  // behind an "Exif\0\0" header. Absent when the container is unknown or
  // holds no EXIF block.
  static std::optional<QByteArray> exifBlock(const QByteArray& fileBytes);

 private:
  struct Data;
  explicit ExifTags(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  std::shared_ptr<const Data> data_;
};

}  // namespace zandel
