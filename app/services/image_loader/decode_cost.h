// What one decode holds in memory at its peak, worked out from the image's
// header before any pixel is decoded. The loader's budget counts decodes in
// flight by it, so a header that claims gigabytes is refused or waits its
// turn instead of being believed by every worker at once.
#pragma once

#include <QByteArray>
#include <QSize>

#include <algorithm>

namespace zandel {

struct DecodeCost {
  QSize produced;           // what the reader decodes to, before any scaling of ours
  int bytesPerPixel = 4;    // of that image
  qint64 decoderBytes = 0;  // what the format's decoder keeps beside it
  qint64 inputBytes = 0;    // the file, when it is read into memory whole

  // With the image scaled to `target` (when that differs) and one copy of it
  // (turned upright, or in the painting format).
  qint64 peakBytes(QSize target) const;
};

// Pixels in `size`; 0 for an empty or invalid size.
inline qint64 area(QSize size) { return qint64(std::max(0, size.width())) * std::max(0, size.height()); }

// The DCT coefficients libjpeg keeps for a whole progressive JPEG, whatever
// the output's scale; 0 for a sequential JPEG or when `head` does not reach
// the frame header.
qint64 jpegCoefficientBytes(const QByteArray& head);

// The size at which Qt's JPEG reader has libjpeg decode (in eighths of the
// stored size, never below `target`) before it scales to `target`.
QSize jpegDecodeSize(QSize stored, QSize target);

}  // namespace zandel
