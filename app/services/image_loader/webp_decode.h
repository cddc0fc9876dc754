// WebP read by libwebp directly. Qt's WebP reader decodes every picture whole
// and then scales it (a 15,800-pixel square is a gigabyte, whatever size it
// is shown at) and allocates an animation's whole canvas just to tell its
// size; libwebp scales lossy pictures while it decodes, and the header alone
// tells what a decode will cost.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace zandel {

struct WebpHeader {
  enum class Coding { unknown, lossy, lossless };

  QSize canvas;
  bool alpha = false;
  bool animated = false;
  // The picture (an animation's first frame): its coding and where it lies
  // on the canvas; a frame's chunks within the file (its ALPH chunk too).
  Coding coding = Coding::unknown;
  QRect picture;
  qint64 pictureOffset = 0;
  qint64 pictureLength = 0;

  // What the decoder holds beside its output: a lossless picture is always
  // decoded whole, a lossy one a few rows at a time (plus a whole alpha plane).
  qint64 decoderBytes() const;
};

// The header of a WebP file from its first bytes; nothing when `head` is no
// WebP. A picture that lies beyond `head` leaves the coding unknown.
std::optional<WebpHeader> readWebpHeader(const QByteArray& head);

// The first picture, scaled while decoding to `target` (the canvas's size when
// invalid), drawn on its canvas. Null with `error` set on failure.
QImage decodeWebp(const QByteArray& file, const WebpHeader& header, QSize target, QString* error);

}  // namespace zandel
