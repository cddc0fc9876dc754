/*
 * Gets a viewable picture out of a camera RAW file from the preview stored in it, without
 * developing the sensor data. One entry point gives a small RGB working image with size, time and
 * camera details, the other gives JPEG bytes. Both try LibRaw first and turn to
 * largestEmbeddedJpeg when LibRaw cannot open the file or yields no usable preview. Decoding
 * reports failure through a status, while the path to bytes throws DeclaredError. An image made
 * from LibRaw's JPEG thumbnail borrows its memory, so the LibRaw object has to outlive it.
 */
#include "photo/raw_preview.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "photo/decode_failure.h"
#include "photo/embedded_jpeg.h"
#include "photo/vips_image.h"

namespace zandel::engine {

namespace {

struct RawCloser {
  void operator()(LibRaw* raw) const {
    raw->recycle();
    delete raw;
  }
};
using RawPtr = std::unique_ptr<LibRaw, RawCloser>;

// Null when LibRaw cannot open the file; the half-opened object is then closed by RawCloser as raw
// leaves scope.
RawPtr openRaw(const std::filesystem::path& path) {
  RawPtr raw(new LibRaw(LIBRAW_OPTIONS_NONE));
#ifdef _WIN32
  // The wide path keeps file names that the narrow Windows code page cannot express.
  const int result = raw->open_file(path.wstring().c_str());
#else
  const int result = raw->open_file(path.c_str());
#endif
  if (result != LIBRAW_SUCCESS) return nullptr;
  return raw;
}

// The angle libraw's flip code asks for, clockwise.
VipsAngle angleOfFlip(int flip) {
  // Code 5 is a quarter turn counter-clockwise, hence 270 degrees clockwise. Codes not listed
  // leave the picture as stored. decodeRawPreview swaps width and height for the same 5 and 6, so
  // a change here has to be matched there.
  switch (flip) {
    case 3:
      return VIPS_ANGLE_D180;
    case 5:
      return VIPS_ANGLE_D270;
    case 6:
      return VIPS_ANGLE_D90;
    default:
      return VIPS_ANGLE_D0;
  }
}

// The embedded preview as an upright image; null when there is none.
ImagePtr rawPreviewImage(LibRaw& raw) {
  if (raw.unpack_thumb() != LIBRAW_SUCCESS) return nullptr;
  const auto& thumb = raw.imgdata.thumbnail;
  if (thumb.thumb == nullptr || thumb.tlength == 0) return nullptr;
  VipsImage* image = nullptr;
  if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
    // Embedded JPEGs carry no orientation of their own; libraw's flip says it.
    image = vips_image_new_from_buffer(thumb.thumb, thumb.tlength, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (image == nullptr) return nullptr;
    // The copy holds its own reference to the loaded image, so loaded may go at the end of this
    // block. The compressed bytes still belong to raw and are read only when pixels are asked for.
    ImagePtr loaded(image);
    if (vips_copy(loaded.get(), &image, nullptr) != 0) return nullptr;
  } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && thumb.tcolors == 3 &&
             static_cast<std::size_t>(thumb.twidth) * thumb.theight * 3 <= thumb.tlength) {
    // The length test above keeps this copy inside the thumbnail: 160 x 120 pixels need 57600
    // bytes. Unlike the JPEG case, the result no longer depends on raw's memory.
    image = vips_image_new_from_memory_copy(thumb.thumb, static_cast<std::size_t>(thumb.twidth) * thumb.theight * 3,
                                            thumb.twidth, thumb.theight, 3, VIPS_FORMAT_UCHAR);
    if (image == nullptr) return nullptr;
  } else {
    return nullptr;
  }
  ImagePtr preview(image);
  const VipsAngle angle = angleOfFlip(raw.imgdata.sizes.flip);
  if (angle != VIPS_ANGLE_D0) {
    if (vips_rot(preview.get(), &image, angle, nullptr) != 0) return nullptr;
    // The turned image keeps a reference to its source, so dropping the unturned one here is fine.
    preview.reset(image);
  }
  return preview;
}

Bytes encodeJpeg(VipsImage* image) {
  VipsImage* srgb = nullptr;
  if (vips_colourspace(image, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
    forgetLibraryErrors();
    throw DeclaredError("The RAW file's preview cannot be converted");
  }
  ImagePtr converted(srgb);
  void* buffer = nullptr;
  std::size_t length = 0;
  // libvips computes lazily, so damage in the preview's data may show only now, as a failed save
  // rather than a failed load.
  if (vips_jpegsave_buffer(converted.get(), &buffer, &length, "Q", 90, nullptr) != 0) {
    forgetLibraryErrors();
    throw DeclaredError("The RAW file's preview cannot be converted");
  }
  // libvips allocates the buffer with GLib, so it needs GLib's free; the caller gets a copy.
  std::unique_ptr<void, GFree> bytes(buffer);
  const auto* data = static_cast<const std::uint8_t*>(bytes.get());
  return Bytes(data, data + length);
}

Bytes embeddedPreviewJpeg(const std::filesystem::path& path) {
  auto embedded = largestEmbeddedJpeg(path);
  if (!embedded) throw DeclaredError("The RAW file has no usable embedded preview");
  VipsImage* upright = nullptr;
  // Applies the JPEG's own orientation tag to the pixels. embedded stays in scope until the
  // encoding is done, since the pixels are still read through it.
  if (vips_autorot(embedded->image.get(), &upright, nullptr) != 0) {
    forgetLibraryErrors();
    throw DeclaredError("The RAW file's preview cannot be converted");
  }
  ImagePtr turned(upright);
  return encodeJpeg(turned.get());
}

}  // namespace

DecodedPhoto decodeRawPreview(const std::filesystem::path& path) {
  RawPtr raw = openRaw(path);
  if (!raw) {
    auto embedded = largestEmbeddedJpeg(path);
    if (!embedded) return failure(DecodeStatus::failed, "Not a readable RAW file");
    DecodedPhoto photo;
    readMetadata(embedded->image.get(), photo);
    VipsImage* small = nullptr;
    // Shrinks to fit the working square but never enlarges. Without no_rotate, the thumbnail is
    // also turned by the orientation tag.
    if (vips_thumbnail_image(embedded->image.get(), &small, kWorkingSize, "height", kWorkingSize, "size",
                             VIPS_SIZE_DOWN, nullptr) != 0) {
      forgetLibraryErrors();
      return failure(DecodeStatus::failed, "Not a readable RAW file");
    }
    ImagePtr working(small);
    photo.pixelWidth = vips_image_get_width(working.get());
    photo.pixelHeight = vips_image_get_height(working.get());
    if (!toRgb(working.get(), photo.image)) {
      forgetLibraryErrors();
      return failure(DecodeStatus::failed, "Not a readable RAW file");
    }
    // Only the preview's size is known.
    const int orientation = vips_image_get_orientation(embedded->image.get());
    // Orientations 5 to 8 exchange the sides: a preview stored as 1600 x 1200 with orientation 6
    // is reported as 1200 x 1600, matching the turned working image.
    const bool turned = orientation >= 5 && orientation <= 8;
    photo.pixelWidth =
        turned ? vips_image_get_height(embedded->image.get()) : vips_image_get_width(embedded->image.get());
    photo.pixelHeight =
        turned ? vips_image_get_width(embedded->image.get()) : vips_image_get_height(embedded->image.get());
    photo.status = DecodeStatus::ok;
    return photo;
  }
  DecodedPhoto photo;
  const auto& sizes = raw->imgdata.sizes;
  // LibRaw gives the size before turning, so 6000 x 4000 with flip 6 becomes 4000 x 6000. This is
  // the size of the RAW picture, not of its preview, which may be much smaller.
  const bool swapped = sizes.flip == 5 || sizes.flip == 6;
  photo.pixelWidth = swapped ? sizes.height : sizes.width;
  photo.pixelHeight = swapped ? sizes.width : sizes.height;
  // Without a positive timestamp takenAt stays empty, instead of claiming a photo from 1970.
  if (raw->imgdata.other.timestamp > 0) photo.takenAt = static_cast<std::int64_t>(raw->imgdata.other.timestamp);
  photo.hasCameraMetadata = raw->imgdata.idata.make[0] != '\0' || raw->imgdata.idata.model[0] != '\0';
  photo.cameraKey = cameraKeyOf(raw->imgdata.idata.make, raw->imgdata.idata.model);

  // Declared after raw and so destroyed before it, which the borrowed thumbnail memory requires.
  ImagePtr preview = rawPreviewImage(*raw);
  std::optional<EmbeddedJpeg> embedded;
  if (!usablePreview(preview.get())) {
    forgetLibraryErrors();
    preview.reset();
    embedded = largestEmbeddedJpeg(path);
    if (!embedded) return failure(DecodeStatus::rawWithoutPreview, "No usable embedded preview");
    preview.reset(embedded->image.release());
    embedded->image.reset();
  }
  // Widened before multiplying: 50000 x 50000 is 2.5 billion, more than a 32-bit int holds. The
  // limit is checked before the thumbnail step starts reading pixels.
  const std::int64_t previewPixels =
      static_cast<std::int64_t>(vips_image_get_width(preview.get())) * vips_image_get_height(preview.get());
  if (previewPixels > kMaxPixels) return failure(DecodeStatus::failed, megapixelsMessage(previewPixels));
  VipsImage* small = nullptr;
  // rawPreviewImage has already turned its picture by LibRaw's flip; no_rotate keeps an
  // orientation tag from turning it a second time.
  if (vips_thumbnail_image(preview.get(), &small, kWorkingSize, "height", kWorkingSize, "size", VIPS_SIZE_DOWN,
                           "no_rotate", TRUE, nullptr) != 0) {
    forgetLibraryErrors();
    return failure(DecodeStatus::rawWithoutPreview, "No usable embedded preview");
  }
  ImagePtr working(small);
  if (!toRgb(working.get(), photo.image)) {
    forgetLibraryErrors();
    return failure(DecodeStatus::rawWithoutPreview, "No usable embedded preview");
  }
  photo.status = DecodeStatus::ok;
  return photo;
}

Bytes rawPreviewBytes(const std::filesystem::path& path) {
  RawPtr raw = openRaw(path);
  if (!raw) return embeddedPreviewJpeg(path);
  if (raw->unpack_thumb() != LIBRAW_SUCCESS) return embeddedPreviewJpeg(path);
  const auto& thumb = raw->imgdata.thumbnail;
  // An upright JPEG goes out byte for byte, with no loss from a second compression. The length is
  // tested before the first two bytes, which must be the JPEG start marker FF D8.
  if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG && angleOfFlip(raw->imgdata.sizes.flip) == VIPS_ANGLE_D0 &&
      thumb.thumb != nullptr && thumb.tlength > 2 && static_cast<unsigned char>(thumb.thumb[0]) == 0xFF &&
      static_cast<unsigned char>(thumb.thumb[1]) == 0xD8) {
    // Copied, because the thumbnail's memory is released together with raw on return.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(thumb.thumb);
    return Bytes(bytes, bytes + thumb.tlength);
  }
  ImagePtr preview = rawPreviewImage(*raw);
  if (!usablePreview(preview.get())) {
    forgetLibraryErrors();
    return embeddedPreviewJpeg(path);
  }
  return encodeJpeg(preview.get());
}

}  // namespace zandel::engine
