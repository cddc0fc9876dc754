// Reads the primary image of a HEIF file (HEIC photos of phones) with
// libheif: its rotation and mirroring applied, as 8-bit RGBA.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>

namespace zandel {

class HeifImageHandler : public QImageIOHandler {
 public:
  bool canRead() const override;
  bool read(QImage* image) override;
  QVariant option(ImageOption option) const override;
  bool supportsOption(ImageOption option) const override;

  // The brand at the start of a HEIF file: an "ftyp" box of a HEIF brand.
  static bool looksLikeHeif(const QByteArray& head);

 private:
  bool readHeader();

  enum class State { unread, header, done, failed };
  State state_ = State::unread;
  QByteArray data_;
  QSize size_;
};

}  // namespace zandel
