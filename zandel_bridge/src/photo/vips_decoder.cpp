#include "photo/vips_decoder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "photo/decode_failure.h"
#include "photo/file_head.h"
#include "photo/rgb_image_ops.h"
#include "photo/scaled_jpeg.h"
#include "photo/vips_image.h"
#include "text/path_text.h"

namespace zandel::engine {

namespace {

// Only these loaders may read what the scan finds; a file of another kind
// (renamed PDF, SVG, ...) is not a photo.
bool loaderAllowed(std::string_view loader, const FileHead& head) {
  for (std::string_view allowed : {"Jpeg", "Png", "Spng", "Heif", "Tiff", "Webp"}) {
    if (loader.find(allowed) != std::string_view::npos) return true;
  }
  // BMP has no native loader; ImageMagick reads it, but only for real BMPs.
  return loader.find("Magick") != std::string_view::npos && head.at(0, "BM");
}

bool heifAvailable() {
  static const bool available = vips_type_find("VipsOperation", "heifload") != 0;
  return available;
}

// The working image of plain decoded JPEG pixels (RGB, or grey when `bands`
// is 1) as stored: turned upright and shrunk to the working size.
bool plainToWorking(const std::uint8_t* bytes, std::size_t size, int width, int height, int bands, int orientation,
                    RgbImage& working) {
  RgbImage stored;
  stored.width = width;
  stored.height = height;
  if (bands == 3) {
    stored.pixels.assign(bytes, bytes + size);
  } else {
    stored.pixels.resize(size * 3);
    for (std::size_t i = 0; i < size; ++i)
      stored.pixels[i * 3] = stored.pixels[i * 3 + 1] = stored.pixels[i * 3 + 2] = bytes[i];
  }
  if (stored.pixels.size() != static_cast<std::size_t>(stored.width) * stored.height * 3) return false;
  working = shrinkToFit(applyOrientation(stored, orientation), kWorkingSize);
  return true;
}

DecodedPhoto decodeWithLoader(FileType type, const std::string& name, const char* loader) {
  const bool heif = std::string_view(loader).find("Heif") != std::string_view::npos;

  ImagePtr header(vips_image_new_from_file(name.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (!header) {
    forgetLibraryErrors();
    return failure(heif && !heifAvailable() ? DecodeStatus::heicCodecMissing : DecodeStatus::failed, kDamaged);
  }
  DecodedPhoto photo;
  const std::int64_t width = vips_image_get_width(header.get());
  const std::int64_t height = vips_image_get_height(header.get());
  if (width <= 0 || height <= 0) return failure(DecodeStatus::failed, kDamaged);
  if (width * height > kMaxPixels) return failure(DecodeStatus::failed, megapixelsMessage(width * height));
  const int orientation = vips_image_get_orientation(header.get());
  const bool swapped = orientation >= 5 && orientation <= 8;
  photo.pixelWidth = swapped ? height : width;
  photo.pixelHeight = swapped ? width : height;
  readMetadata(header.get(), photo);
  // Progressive (or multi-scan) JPEGs: libjpeg holds all their coefficients.
  int multiScan = 0;
  if (vips_image_get_typeof(header.get(), "jpeg-multiscan") != 0) {
    vips_image_get_int(header.get(), "jpeg-multiscan", &multiScan);
  }
  header.reset();

  VipsImage* thumbnail = nullptr;
  if (std::string_view(loader).find("Jpeg") != std::string_view::npos) {
    // libvips' thumbnail keeps a factor of two above the target for its own
    // resampling, decoding 12-megapixel JPEGs at 1/4; the working image needs
    // no such margin, so the JPEG is decoded at the smallest DCT scale that
    // still covers it.
    const int shrink = jpegShrinkFor(width, height);
    if (multiScan != 0) {
      // Straight through libjpeg, whose coefficients then live in memory the
      // engine reuses and gives back, not in the worker's heap for good.
      ScaledJpeg direct = decodeScaledJpeg(pathFromUtf8(name), shrink);
      if (direct.status == ScaledJpeg::Status::damaged) return failure(DecodeStatus::failed, kDamaged);
      if (direct.status == ScaledJpeg::Status::ok) {
        if (!plainToWorking(direct.pixels.data(), direct.pixels.size(), direct.width, direct.height, direct.bands,
                            orientation, photo.image)) {
          return failure(DecodeStatus::failed, kDamaged);
        }
        photo.status = DecodeStatus::ok;
        return photo;
      }
    }
    VipsImage* loaded = nullptr;
    if (vips_jpegload(name.c_str(), &loaded, "shrink", shrink, "fail_on", VIPS_FAIL_ON_TRUNCATED, "access",
                      VIPS_ACCESS_SEQUENTIAL, nullptr) != 0) {
      forgetLibraryErrors();
      return failure(DecodeStatus::failed, kDamaged);
    }
    ImagePtr shrunk(loaded);
    // Plain 8-bit RGB or grey JPEGs (nearly all) are finished here: libvips'
    // per-operation overhead would cost more than the little work left.
    const VipsInterpretation kind = vips_image_get_interpretation(shrunk.get());
    const int bands = vips_image_get_bands(shrunk.get());
    if (vips_image_get_format(shrunk.get()) == VIPS_FORMAT_UCHAR &&
        ((kind == VIPS_INTERPRETATION_sRGB && bands == 3) || (kind == VIPS_INTERPRETATION_B_W && bands == 1))) {
      std::size_t size = 0;
      std::unique_ptr<void, GFree> memory(vips_image_write_to_memory(shrunk.get(), &size));
      if (!memory) {
        forgetLibraryErrors();
        return failure(DecodeStatus::failed, kDamaged);
      }
      if (!plainToWorking(static_cast<const std::uint8_t*>(memory.get()), size, vips_image_get_width(shrunk.get()),
                          vips_image_get_height(shrunk.get()), bands, orientation, photo.image)) {
        return failure(DecodeStatus::failed, kDamaged);
      }
      photo.status = DecodeStatus::ok;
      return photo;
    }
    if (vips_thumbnail_image(shrunk.get(), &thumbnail, kWorkingSize, "height", kWorkingSize, "size", VIPS_SIZE_DOWN,
                             nullptr) != 0) {
      forgetLibraryErrors();
      return failure(DecodeStatus::failed, kDamaged);
    }
  } else {
    if (vips_thumbnail(name.c_str(), &thumbnail, kWorkingSize, "height", kWorkingSize, "size", VIPS_SIZE_DOWN,
                       "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr) != 0) {
      forgetLibraryErrors();
      return failure(DecodeStatus::failed, kDamaged);
    }
  }
  ImagePtr small(thumbnail);
  if (!toRgb(small.get(), photo.image)) {
    forgetLibraryErrors();
    // A HEIF file whose header reads but whose pixels do not: the codec for
    // its compression is missing far more often than the file is damaged.
    if (heif && type == FileType::heic) return failure(DecodeStatus::heicCodecMissing, {});
    return failure(DecodeStatus::failed, kDamaged);
  }
  photo.status = DecodeStatus::ok;
  return photo;
}

}  // namespace

DecodedPhoto decodeWithVips(const std::filesystem::path& path, FileType type) {
  const FileHead head(path);
  if (!head.mayBeImage()) {
    if (type == FileType::heic && !heifAvailable()) return failure(DecodeStatus::heicCodecMissing, {});
    return failure(DecodeStatus::failed, "Not a supported image file");
  }
  if (head.smallJpegWithoutScan()) return failure(DecodeStatus::failed, kDamaged);
  const std::string name = utf8Of(path);
  const char* loader = vips_foreign_find_load(name.c_str());
  if (loader == nullptr) {
    forgetLibraryErrors();
    if (type == FileType::heic && !heifAvailable()) return failure(DecodeStatus::heicCodecMissing, {});
    return failure(DecodeStatus::failed, "Not a supported image file");
  }
  if (!loaderAllowed(loader, head)) return failure(DecodeStatus::failed, "Not a supported image file");
  return decodeWithLoader(type, name, loader);
}

}  // namespace zandel::engine
