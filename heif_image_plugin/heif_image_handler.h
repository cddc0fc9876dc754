// Reads the primary image of a HEIF file (HEIC photos of phones) with
// libheif: its rotation and mirroring applied, as 8-bit RGBA.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <memory>

struct heif_context;
struct heif_image_handle;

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

  struct ContextFree {
    void operator()(heif_context* context) const;
  };
  struct HandleFree {
    void operator()(heif_image_handle* handle) const;
  };

  enum class State { unread, header, done, failed };
  State state_ = State::unread;
  // The file, parsed once by the header: the context reads from these bytes,
  // so they outlive it.
  QByteArray data_;
  std::unique_ptr<heif_context, ContextFree> context_;
  std::unique_ptr<heif_image_handle, HandleFree> primary_;
  QSize size_;
};

}  // namespace zandel
