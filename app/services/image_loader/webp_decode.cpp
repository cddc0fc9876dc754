/*
 * Reads a WebP file's container to learn its size, coding and alpha without decoding, then decodes
 * the still picture, or an animation's first frame, straight to the wanted size. readWebpHeader
 * walks the RIFF chunks in the file's leading bytes and fills a WebpHeader. Its decoderBytes
 * estimates from that the decoder's working memory, and decodeWebp uses the same header to find
 * the frame's bytes and place them on the canvas. The header must therefore come from the same
 * file that is decoded. Failures come back as nullopt or as a null image with the error text set.
 */
#include "services/image_loader/webp_decode.h"

#include <QPainter>
#include <QtEndian>

#include <webp/decode.h>

#include "services/image_loader/decode_cost.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zandel {
namespace {

quint32 le24(const char* p) { return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16; }

// The size a simple VP8 or VP8L picture states in its first bytes.
std::optional<QSize> pictureSize(const QByteArray& fourcc, const char* payload, qint64 length) {
  if (fourcc == "VP8 " && length >= 10) {
    // Frame tag (3 bytes), start code 9d 01 2a, then 14-bit width and height.
    if (quint8(payload[3]) != 0x9d || quint8(payload[4]) != 0x01 || quint8(payload[5]) != 0x2a) return std::nullopt;
    // The top two bits of each field are a scaling hint, not size, so they are masked off: 0x4280
    // gives 0x280, which is 640.
    return QSize(qFromLittleEndian<quint16>(payload + 6) & 0x3fff, qFromLittleEndian<quint16>(payload + 8) & 0x3fff);
  }
  if (fourcc == "VP8L" && length >= 5) {
    if (quint8(payload[0]) != 0x2f) return std::nullopt;
    const quint32 bits = qFromLittleEndian<quint32>(payload + 1);
    // Both sides are stored minus one in 14 bits each, so a stored 639 means 640.
    return QSize(int(bits & 0x3fff) + 1, int((bits >> 14) & 0x3fff) + 1);
  }
  return std::nullopt;
}

struct Chunk {
  QByteArray fourcc;
  qint64 offset = 0;  // of the payload
  qint64 length = 0;
};

// The chunks from `at` to `end` within what `bytes` holds.
std::vector<Chunk> chunksOf(const QByteArray& bytes, qint64 at, qint64 end) {
  std::vector<Chunk> chunks;
  // Only the eight-byte chunk header has to lie inside the bytes held. A payload may run past
  // them, so callers check its range before reading it.
  while (at + 8 <= end && at + 8 <= bytes.size()) {
    Chunk chunk{bytes.mid(at, 4), at + 8, qFromLittleEndian<quint32>(bytes.constData() + at + 4)};
    chunks.push_back(chunk);
    // Payloads are padded to an even length: a chunk at 12 with 5 bytes has its payload at 20, and
    // the next chunk starts at 26, not 25.
    at = chunk.offset + chunk.length + (chunk.length & 1);
  }
  return chunks;
}

WebpHeader::Coding codingOf(const QByteArray& fourcc) {
  if (fourcc == "VP8 ") return WebpHeader::Coding::lossy;
  if (fourcc == "VP8L") return WebpHeader::Coding::lossless;
  return WebpHeader::Coding::unknown;
}

}  // namespace

// Measures the picture rather than the canvas, since an animation's first frame can be much
// smaller. A 4000x3000 lossy picture counts 256,000 bytes without alpha, while a lossless or
// unknown one counts 48,000,000.
qint64 WebpHeader::decoderBytes() const {
  const QSize size = picture.isValid() ? picture.size() : canvas;
  switch (coding) {
    case Coding::lossy:
      // Cached macroblock rows, and the alpha plane (and its lossless
      // decoder's rows) whole when there is one.
      return qint64(size.width()) * 64 + (alpha ? 2 * area(size) : 0);
    case Coding::lossless:
    case Coding::unknown:
      return 4 * area(size);
  }
  return 4 * area(size);
}

std::optional<WebpHeader> readWebpHeader(const QByteArray& head) {
  // 20 bytes cover the 12-byte RIFF header and the first chunk's own header.
  if (head.size() < 20 || !head.startsWith("RIFF") || head.mid(8, 4) != "WEBP") return std::nullopt;
  const qint64 riffEnd = 8 + qint64(qFromLittleEndian<quint32>(head.constData() + 4));
  const std::vector<Chunk> chunks = chunksOf(head, 12, riffEnd);
  if (chunks.empty()) return std::nullopt;
  WebpHeader header;
  const Chunk& first = chunks.front();
  if (first.fourcc != "VP8X") {
    // A simple file: one picture, nothing else.
    const auto size = pictureSize(first.fourcc, head.constData() + first.offset,
                                  std::min<qint64>(first.length, head.size() - first.offset));
    if (!size) return std::nullopt;
    header.canvas = *size;
    header.coding = codingOf(first.fourcc);
    header.picture = QRect(QPoint(0, 0), *size);
    // The alpha flag is bit 28, right after the two 14-bit sides. pictureSize has already made
    // sure that these bytes are there.
    header.alpha =
        first.fourcc == "VP8L" && ((qFromLittleEndian<quint32>(head.constData() + first.offset + 1) >> 28) & 1);
    return header;
  }
  if (first.length < 10 || first.offset + 10 > head.size()) return std::nullopt;
  const char* vp8x = head.constData() + first.offset;
  header.alpha = quint8(vp8x[0]) & 0x10;
  header.animated = quint8(vp8x[0]) & 0x02;
  header.canvas = QSize(int(le24(vp8x + 4)) + 1, int(le24(vp8x + 7)) + 1);
  header.picture = QRect(QPoint(0, 0), header.canvas);
  // The picture, or the first frame of an animation.
  for (const Chunk& chunk : chunks) {
    // Chunks of other kinds, such as separate alpha or metadata, count as unknown here and are
    // passed over until the picture itself turns up.
    if (!header.animated && codingOf(chunk.fourcc) != WebpHeader::Coding::unknown) {
      header.coding = codingOf(chunk.fourcc);
      return header;
    }
    if (header.animated && chunk.fourcc == "ANMF" && chunk.offset + 16 <= head.size()) {
      const char* frame = head.constData() + chunk.offset;
      // Frame offsets are stored halved and sizes minus one: a stored 10 and 99 mean x = 20 and
      // width = 100.
      header.picture =
          QRect(int(le24(frame)) * 2, int(le24(frame + 3)) * 2, int(le24(frame + 6)) + 1, int(le24(frame + 9)) + 1);
      for (const Chunk& inner : chunksOf(head, chunk.offset + 16, chunk.offset + chunk.length)) {
        if (codingOf(inner.fourcc) != WebpHeader::Coding::unknown) {
          header.coding = codingOf(inner.fourcc);
          header.pictureOffset = chunk.offset + 16;
          // The range starts right after the 16-byte frame header, so an alpha chunk ahead of the
          // picture is included. It may end beyond the bytes held here; decodeWebp checks it
          // against the whole file.
          header.pictureLength = inner.offset + inner.length - header.pictureOffset;
          break;
        }
      }
      return header;
    }
  }
  return header;
}

QImage decodeWebp(const QByteArray& file, const WebpHeader& header, QSize target, QString* error) {
  if (!target.isValid() || target.isEmpty()) target = header.canvas;
  // A still picture is decoded from the whole file; libwebp decodes no
  // animation, only its frames' own chunks.
  qint64 offset = 0;
  qint64 length = file.size();
  if (header.animated) {
    offset = header.pictureOffset;
    length = header.pictureLength;
    if (length <= 0 || offset + length > file.size()) {
      *error = QStringLiteral("damaged WebP animation");
      return {};
    }
  }
  // The picture at the canvas's scale, placed where it lies on the canvas.
  const double sx = double(target.width()) / header.canvas.width();
  const double sy = double(target.height()) / header.canvas.height();
  // With a 400x300 canvas shown at 200x150, a 100x50 frame becomes 50x25. The minimum of 1 keeps a
  // very thin frame from rounding to an empty image.
  const QSize pictureTarget(std::max(1, int(std::lround(header.picture.width() * sx))),
                            std::max(1, int(std::lround(header.picture.height() * sy))));
  const bool alpha = header.alpha || header.animated;
  QImage picture(pictureTarget, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (picture.isNull()) {
    *error = QStringLiteral("not enough memory for %1x%2").arg(pictureTarget.width()).arg(pictureTarget.height());
    return {};
  }
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    *error = QStringLiteral("WebP decoder unavailable");
    return {};
  }
  if (pictureTarget != header.picture.size()) {
    config.options.use_scaling = 1;
    config.options.scaled_width = pictureTarget.width();
    config.options.scaled_height = pictureTarget.height();
  }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  // Qt keeps these pixels as native 32-bit words, so the byte order in memory depends on the
  // machine. The modes with a lower-case colour part write premultiplied colours, as the image
  // format expects.
  config.output.colorspace = alpha ? MODE_bgrA : MODE_BGRA;
#else
  config.output.colorspace = alpha ? MODE_Argb : MODE_ARGB;
#endif
  // libwebp writes straight into the QImage's pixels, so the stride must be Qt's own, and freeing
  // the output buffer later leaves them alone.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = picture.bits();
  config.output.u.RGBA.stride = int(picture.bytesPerLine());
  config.output.u.RGBA.size = size_t(picture.sizeInBytes());
  const auto* data = reinterpret_cast<const uint8_t*>(file.constData() + offset);
  const VP8StatusCode status = WebPDecode(data, size_t(length), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    *error = QStringLiteral("damaged WebP file (%1)").arg(int(status));
    return {};
  }
  // A frame that already fills the target needs no canvas around it.
  if (!header.animated || picture.size() == target) return picture;
  QImage canvas(target, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) {
    *error = QStringLiteral("not enough memory for %1x%2").arg(target.width()).arg(target.height());
    return {};
  }
  // A new QImage holds arbitrary pixels; whatever the frame does not cover must be cleared.
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.drawImage(QPointF(header.picture.x() * sx, header.picture.y() * sy), picture);
  painter.end();
  return canvas;
}

}  // namespace zandel
