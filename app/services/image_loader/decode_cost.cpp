/*
 * Works out a decode's memory from sizes and header bytes alone. jpegDecodeSize() and
 * jpegCoefficientBytes() supply the JPEG figures that a caller puts into a DecodeCost, and
 * peakBytes() adds them up for a given target size.
 */
#include "services/image_loader/decode_cost.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace zandel {
namespace {

// Rounds up for a non-negative `a` and a positive `b`.
qint64 ceilDiv(qint64 a, qint64 b) { return (a + b - 1) / b; }

}  // namespace

qint64 DecodeCost::peakBytes(QSize target) const {
  // For 4000x3000 at 4 bytes a pixel and a 1000x750 target, with no other costs: 48,000,000 +
  // 3,000,000 scaled + 3,000,000 for the copy = 54,000,000.
  const qint64 scaled = target != produced ? area(target) * 4 : 0;
  return area(produced) * bytesPerPixel + decoderBytes + inputBytes + scaled + area(target) * 4;
}

qint64 jpegCoefficientBytes(const QByteArray& head) {
  const auto* bytes = reinterpret_cast<const quint8*>(head.constData());
  const qint64 size = head.size();
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 0;
  qint64 at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return 0;
    const quint8 marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker's two, hence the step of 2 + length
    // and the refusal of anything below 2.
    const qint64 length = qFromBigEndian<quint16>(bytes + at + 2);
    if (marker == 0xDA || marker == 0xD9 || length < 2) return 0;  // scan or end before any frame
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      at += 2 + length;
      continue;
    }
    const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    // The whole segment must lie within `head` before its fields are read; the component table is
    // checked against the length below.
    if (!progressive || at + 2 + length > size || length < 8) return 0;
    const quint8* payload = bytes + at + 4;
    const qint64 height = qFromBigEndian<quint16>(payload + 1);
    const qint64 width = qFromBigEndian<quint16>(payload + 3);
    const int components = payload[5];
    if (length < 8 + 3 * components) return 0;
    int hMax = 1, vMax = 1;
    for (int c = 0; c < components; ++c) {
      hMax = std::max(hMax, payload[6 + 3 * c + 1] >> 4);
      vMax = std::max(vMax, payload[6 + 3 * c + 1] & 15);
    }
    // Each component's blocks, padded to whole MCUs, 64 coefficients of two bytes.
    qint64 total = 0;
    for (int c = 0; c < components; ++c) {
      const int h = std::max(1, payload[6 + 3 * c + 1] >> 4);
      const int v = std::max(1, payload[6 + 3 * c + 1] & 15);
      const qint64 blocksWide = ceilDiv(ceilDiv(width * h, hMax), 8);
      const qint64 blocksHigh = ceilDiv(ceilDiv(height * v, vMax), 8);
      // At 4000x3000 with sampling 2x2, 1x1, 1x1, the first component has 500x375 blocks, padded
      // to 500x376, or 24,064,000 bytes. The others have 250x188, or 6,016,000 each: 36,096,000 in
      // all.
      total += ceilDiv(blocksWide, h) * h * ceilDiv(blocksHigh, v) * v * 64 * 2;
    }
    return total;
  }
  return 0;
}

QSize jpegDecodeSize(QSize stored, QSize target) {
  if (stored.isEmpty() || target.isEmpty() || target == stored) return stored;
  const double factor = std::min(double(stored.width()) / target.width(), double(stored.height()) / target.height());
  // Rounding up keeps the result from falling below the target: a factor of 3 gives 2.67, so 3
  // eighths, and a width of 4000 decodes to 1500 for a target of 1333.
  const int eighths = std::clamp(int(std::ceil(8 / factor)), 1, 8);
  return QSize(int(ceilDiv(qint64(stored.width()) * eighths, 8)), int(ceilDiv(qint64(stored.height()) * eighths, 8)));
}

}  // namespace zandel
