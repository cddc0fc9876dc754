#include "heif_image_handler.h"

#include <QIODevice>
#include <QVariant>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace zandel {
namespace {

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

// The primary image of `data`, which must outlive the handle.
Handle primaryImage(const QByteArray& data, Context& context) {
  context.reset(heif_context_alloc());
  if (!context) return {};
  if (heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr).code !=
      heif_error_Ok) {
    return {};
  }
  heif_image_handle* handle = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok) return {};
  return Handle(handle);
}

}  // namespace

bool HeifImageHandler::looksLikeHeif(const QByteArray& head) {
  if (head.size() < 12 || head.mid(4, 4) != "ftyp") return false;
  const QByteArray brand = head.mid(8, 4);
  static const char* const kBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"};
  for (const char* known : kBrands) {
    if (brand == known) return true;
  }
  return false;
}

bool HeifImageHandler::canRead() const {
  if (state_ == State::failed) return false;
  if (state_ != State::unread) return true;
  return device() && looksLikeHeif(device()->peek(32));
}

bool HeifImageHandler::readHeader() {
  if (state_ == State::header || state_ == State::done) return true;
  if (state_ == State::failed || !device()) return false;
  data_ = device()->readAll();
  Context context;
  Handle handle = primaryImage(data_, context);
  if (!handle) {
    state_ = State::failed;
    return false;
  }
  // The handle's size is the size after the file's rotation.
  size_ = QSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
  state_ = State::header;
  return true;
}

bool HeifImageHandler::read(QImage* image) {
  if (!readHeader() || state_ == State::done) return false;
  state_ = State::done;
  Context context;
  Handle handle = primaryImage(data_, context);
  if (!handle) return false;
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  heif_image* decoded = nullptr;
  const heif_error error =
      heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
  Image owned(decoded);
  if (error.code != heif_error_Ok || !decoded) return false;
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  if (!pixels || width <= 0 || height <= 0) return false;
  QImage result;
  if (!QImageIOHandler::allocateImage(QSize(width, height), QImage::Format_RGBA8888, &result)) return false;
  const int rowBytes = width * 4;
  for (int y = 0; y < height; ++y) std::memcpy(result.scanLine(y), pixels + qsizetype(y) * stride, size_t(rowBytes));
  if (!heif_image_handle_has_alpha_channel(handle.get())) result.convertTo(QImage::Format_RGBX8888);
  *image = std::move(result);
  data_.clear();
  return true;
}

QVariant HeifImageHandler::option(ImageOption option) const {
  if (option == Size && const_cast<HeifImageHandler*>(this)->readHeader()) return size_;
  return {};
}

bool HeifImageHandler::supportsOption(ImageOption option) const { return option == Size; }

}  // namespace zandel
