// Decoding one image at the size it is shown: the worker side of the image
// loader. Nothing here may run on the UI thread (debug builds assert it).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace zandel {

class DecodeBudget;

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
// scaled to fit `bound`. Only a plain file is read (a FIFO or device in a
// photo's place is refused without waiting). Readers that can decode scaled
// do so (JPEG in eighths, WebP to the exact size); the others decode whole
// and are scaled here. Before decoding, the decode waits in `budget` for the
// bytes it will hold at its peak; one that needs more than the whole budget
// (without a budget: more than kDefaultDecodeBudgetBytes) is refused.
DecodedImage decodeImageFile(const QString& path, QSize bound, DecodeBudget* budget = nullptr);
DecodedImage decodeImageBytes(const QByteArray& bytes, QSize bound, DecodeBudget* budget = nullptr);

// The upright size the file's header states, read without decoding; nothing
// when the header does not tell or the path is no plain file.
std::optional<QSize> imageHeaderSize(const QString& path);

// Qt refuses to allocate images above 128 MB by default, which a 48 MP photo
// read whole already passes. Called once by the loader.
void raiseImageAllocationLimit();
inline constexpr int kImageAllocationLimitMb = 1024;

}  // namespace zandel
