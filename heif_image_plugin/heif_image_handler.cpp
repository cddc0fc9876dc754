/*
 * Decodes the primary image of a HEIF file into a QImage for Qt's image I/O. The header step reads
 * the whole device into memory and parses it once; asking for the size and reading the image both
 * go through it, in either order. The state records how far that has come: a failed parse is not
 * tried again, and an image is handed out once. Decoding takes the parsed file out of the handler,
 * while the size stays available.
 */
#include "heif_image_handler.h"

#include <QIODevice>
#include <QVariant>

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <utility>

namespace zandel {

void HeifImageHandler::ContextFree::operator()(heif_context* context) const { heif_context_free(context); }
void HeifImageHandler::HandleFree::operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }

namespace {

struct ImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Image = std::unique_ptr<heif_image, ImageFree>;

}  // namespace

bool HeifImageHandler::looksLikeHeif(const QByteArray& head) {
  // Four bytes of box size come first, then "ftyp" at 4 to 7 and the major brand at 8 to 11, hence
  // the minimum of 12. The compatible brands that follow are not looked at.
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
  // Peeking leaves the bytes in the device, so the later readAll() still gets the file from its
  // start.
  return device() && looksLikeHeif(device()->peek(32));
}

// Returns true at once when the parse is already done, which matters because readAll() uses up the
// device and could not be repeated.
bool HeifImageHandler::readHeader() {
  if (state_ == State::header || state_ == State::done) return true;
  if (state_ == State::failed || !device()) return false;
  data_ = device()->readAll();
  context_.reset(heif_context_alloc());
  heif_image_handle* primary = nullptr;
  if (!context_ ||
      heif_context_read_from_memory_without_copy(context_.get(), data_.constData(), size_t(data_.size()), nullptr)
              .code != heif_error_Ok ||
      heif_context_get_primary_image_handle(context_.get(), &primary).code != heif_error_Ok) {
    // The context goes before the bytes it points into.
    context_.reset();
    data_.clear();
    state_ = State::failed;
    return false;
  }
  primary_.reset(primary);
  // The handle's size is the size after the file's rotation.
  size_ = QSize(heif_image_handle_get_width(primary), heif_image_handle_get_height(primary));
  state_ = State::header;
  return true;
}

bool HeifImageHandler::read(QImage* image) {
  if (!readHeader() || state_ == State::done) return false;
  state_ = State::done;
  // The parsed file is needed no more, whatever the decode's outcome (the
  // bytes go last: the context reads from them).
  const QByteArray data = std::exchange(data_, {});
  // Moving a QByteArray keeps its heap buffer in place, so the context's pointers stay valid.
  // Locals are destroyed in reverse order: keep handle after context and context after data.
  const auto context = std::move(context_);
  const auto handle = std::move(primary_);
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  heif_image* decoded = nullptr;
  const heif_error error =
      heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
  // Owned before the error check, so each return below releases the image.
  Image owned(decoded);
  if (error.code != heif_error_Ok || !decoded) return false;
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  if (!pixels || width <= 0 || height <= 0) return false;
  QImage result;
  if (!QImageIOHandler::allocateImage(QSize(width, height), QImage::Format_RGBA8888, &result)) return false;
  // The decoder's rows may be padded, so they are copied one by one: at width 3, 12 bytes are
  // taken from each row even if the stride is 16. The offset is computed in qsizetype so that a
  // large image does not overflow int.
  const int rowBytes = width * 4;
  for (int y = 0; y < height; ++y) std::memcpy(result.scanLine(y), pixels + qsizetype(y) * stride, size_t(rowBytes));
  // Without an alpha channel the image is marked opaque; the four bytes per pixel stay.
  if (!heif_image_handle_has_alpha_channel(handle.get())) result.convertTo(QImage::Format_RGBX8888);
  *image = std::move(result);
  return true;
}

QVariant HeifImageHandler::option(ImageOption option) const {
  // Asking for the size may parse the file, which changes the handler although option() is const.
  // A later read() reuses that parse.
  if (option == Size && const_cast<HeifImageHandler*>(this)->readHeader()) return size_;
  return {};
}

bool HeifImageHandler::supportsOption(ImageOption option) const { return option == Size; }

}  // namespace zandel
