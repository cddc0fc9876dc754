#include "photo/photo_decoder.h"

#include "text/path_text.h"

#include <libraw/libraw.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "photo/exif_time.h"
#include "photo/rgb_image_ops.h"

namespace zandel::engine {

namespace {

struct ObjectUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
using ImagePtr = std::unique_ptr<VipsImage, ObjectUnref>;

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};

void ignoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Error text from libvips is global and shared between threads, so the
// engine reports its own messages and only drops libvips' text.
void forgetLibraryErrors() { vips_error_clear(); }

constexpr const char* kDamaged = "The image data is damaged or incomplete";
constexpr int kThumbnailSize = 320;

// The photo opened once, without blocking, and checked to be a plain file.
// The decoders then read that very file through its descriptor, so a path
// replaced after the walk (a named pipe there would block every reader for
// ever, a device would never end) is never read.
class OpenedPhoto {
 public:
  explicit OpenedPhoto(const std::filesystem::path& path) {
#ifndef _WIN32
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      why_ = "The file cannot be read";
      return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      why_ = "Not a plain file";
      return;
    }
    // Reading a plain file never waits; later readers open the same file without the flag.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
#ifdef __linux__
    readPath_ = "/proc/self/fd/" + std::to_string(fd_);
#else
    readPath_ = "/dev/fd/" + std::to_string(fd_);
#endif
#else
    readPath_ = path;
#endif
  }
  ~OpenedPhoto() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  OpenedPhoto(const OpenedPhoto&) = delete;
  OpenedPhoto& operator=(const OpenedPhoto&) = delete;

  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  // A name that reads the opened file itself (the libraries take names, not descriptors).
  const std::filesystem::path& readPath() const { return readPath_; }

 private:
  std::filesystem::path readPath_;
  std::string why_;
  int fd_ = -1;
};

bool startsWith(const std::filesystem::path& path, std::string_view magic) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 8> head{};
  file.read(head.data(), static_cast<std::streamsize>(magic.size()));
  return file.gcount() == static_cast<std::streamsize>(magic.size()) &&
         std::string_view(head.data(), magic.size()) == magic;
}

// Only these loaders may read what the scan finds; a file of another kind
// (renamed PDF, SVG, ...) is not a photo.
bool loaderAllowed(std::string_view loader, const std::filesystem::path& path) {
  for (std::string_view allowed : {"Jpeg", "Png", "Spng", "Heif", "Tiff", "Webp"}) {
    if (loader.find(allowed) != std::string_view::npos) return true;
  }
  // BMP has no native loader; ImageMagick reads it, but only for real BMPs.
  return loader.find("Magick") != std::string_view::npos && startsWith(path, "BM");
}

bool heifAvailable() {
  static const bool available = vips_type_find("VipsOperation", "heifload") != 0;
  return available;
}

std::string metadataString(VipsImage* image, const char* field) {
  const char* value = nullptr;
  if (vips_image_get_typeof(image, field) == 0) return {};
  if (vips_image_get_string(image, field, &value) != 0 || value == nullptr) return {};
  return value;
}

// libvips formats EXIF strings as "value (value, ASCII, 20 components, ...)".
std::string exifValue(VipsImage* image, const char* field) {
  std::string text = metadataString(image, field);
  const auto paren = text.find(" (");
  if (paren != std::string::npos) text.resize(paren);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

void readMetadata(VipsImage* header, DecodedPhoto& photo) {
  for (const char* field : {"exif-ifd2-DateTimeOriginal", "exif-ifd2-DateTimeDigitized", "exif-ifd0-DateTime"}) {
    if (auto taken = parseExifDateTime(exifValue(header, field))) {
      photo.takenAt = taken;
      break;
    }
  }
  photo.hasCameraMetadata =
      !exifValue(header, "exif-ifd0-Make").empty() || !exifValue(header, "exif-ifd0-Model").empty();
}

// Turns any decoded image into 8-bit sRGB without alpha (flattened on white).
bool toRgb(VipsImage* in, RgbImage& out) {
  VipsImage* step = nullptr;
  if (vips_colourspace(in, &step, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return false;
  ImagePtr srgb(step);
  ImagePtr current = std::move(srgb);
  if (vips_image_hasalpha(current.get())) {
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    const int failed = vips_flatten(current.get(), &step, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0) return false;
    current.reset(step);
  }
  if (current->BandFmt != VIPS_FORMAT_UCHAR) {
    if (vips_cast_uchar(current.get(), &step, nullptr) != 0) return false;
    current.reset(step);
  }
  if (current->Bands > 3) {
    if (vips_extract_band(current.get(), &step, 0, "n", 3, nullptr) != 0) return false;
    current.reset(step);
  } else if (current->Bands < 3) {
    if (vips_bandjoin_const1(current.get(), &step, 0, nullptr) != 0) return false;  // never for sRGB
    current.reset(step);
  }
  std::size_t size = 0;
  std::unique_ptr<void, GFree> memory(vips_image_write_to_memory(current.get(), &size));
  if (!memory) return false;
  const int width = vips_image_get_width(current.get());
  const int height = vips_image_get_height(current.get());
  if (size != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return false;
  out.width = width;
  out.height = height;
  const auto* bytes = static_cast<const std::uint8_t*>(memory.get());
  out.pixels.assign(bytes, bytes + size);
  return true;
}

// Holds one of the few slots for decoders that need the whole image in memory.
class WholeImageSlot {
 public:
  WholeImageSlot() : held_(true) { semaphore().acquire(); }
  static WholeImageSlot none() { return WholeImageSlot(false); }
  ~WholeImageSlot() {
    if (held_) semaphore().release();
  }
  WholeImageSlot(const WholeImageSlot&) = delete;
  WholeImageSlot& operator=(const WholeImageSlot&) = delete;

 private:
  explicit WholeImageSlot(bool held) : held_(held) {}
  static std::counting_semaphore<>& semaphore() {
    static std::counting_semaphore<> slots(4);
    return slots;
  }
  bool held_;
};

DecodedPhoto failure(DecodeStatus status, std::string message) {
  DecodedPhoto photo;
  photo.status = status;
  photo.message = std::move(message);
  return photo;
}

std::string megapixelsMessage(std::int64_t pixels) {
  return "The image is too large to analyse (" + std::to_string(pixels / 1'000'000) + " megapixels)";
}

DecodedPhoto decodeWithVips(const std::filesystem::path& path, FileType type) {
  const std::string name = utf8Of(path);
  const char* loader = vips_foreign_find_load(name.c_str());
  if (loader == nullptr) {
    forgetLibraryErrors();
    if (type == FileType::heic && !heifAvailable()) return failure(DecodeStatus::heicCodecMissing, {});
    return failure(DecodeStatus::failed, "Not a supported image file");
  }
  if (!loaderAllowed(loader, path)) return failure(DecodeStatus::failed, "Not a supported image file");
  const bool heif = std::string_view(loader).find("Heif") != std::string_view::npos;
  // HEIF and ImageMagick decode whole images in memory (ImageMagick even to
  // read the header): a few at a time keep the scan's memory bounded whatever
  // the number of threads.
  const bool wholeImage = heif || std::string_view(loader).find("Magick") != std::string_view::npos;
  const auto slot = wholeImage ? WholeImageSlot() : WholeImageSlot::none();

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
  header.reset();

  VipsImage* thumbnail = nullptr;
  if (std::string_view(loader).find("Jpeg") != std::string_view::npos) {
    // libvips' thumbnail keeps a factor of two above the target for its own
    // resampling, decoding 12-megapixel JPEGs at 1/4; the working image needs
    // no such margin, so the JPEG is decoded at the smallest DCT scale that
    // still covers it.
    int shrink = 8;
    while (shrink > 1 && std::max(width, height) / shrink < kWorkingSize) shrink /= 2;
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
      RgbImage stored;
      stored.width = vips_image_get_width(shrunk.get());
      stored.height = vips_image_get_height(shrunk.get());
      const auto* bytes = static_cast<const std::uint8_t*>(memory.get());
      if (bands == 3) {
        stored.pixels.assign(bytes, bytes + size);
      } else {
        stored.pixels.resize(size * 3);
        for (std::size_t i = 0; i < size; ++i)
          stored.pixels[i * 3] = stored.pixels[i * 3 + 1] = stored.pixels[i * 3 + 2] = bytes[i];
      }
      if (stored.pixels.size() != static_cast<std::size_t>(stored.width) * stored.height * 3) {
        return failure(DecodeStatus::failed, kDamaged);
      }
      photo.image = shrinkToFit(applyOrientation(stored, orientation), kWorkingSize);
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
    ImagePtr small(thumbnail);
    if (!toRgb(small.get(), photo.image)) {
      forgetLibraryErrors();
      if (heif && type == FileType::heic) return failure(DecodeStatus::heicCodecMissing, {});
      return failure(DecodeStatus::failed, kDamaged);
    }
    photo.status = DecodeStatus::ok;
    return photo;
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

struct RawCloser {
  void operator()(LibRaw* raw) const {
    raw->recycle();
    delete raw;
  }
};
using RawPtr = std::unique_ptr<LibRaw, RawCloser>;

RawPtr openRaw(const std::filesystem::path& path) {
  RawPtr raw(new LibRaw(LIBRAW_OPTIONS_NONE));
#ifdef _WIN32
  const int result = raw->open_file(path.wstring().c_str());
#else
  const int result = raw->open_file(path.c_str());
#endif
  if (result != LIBRAW_SUCCESS) return nullptr;
  return raw;
}

// The angle libraw's flip code asks for, clockwise.
VipsAngle angleOfFlip(int flip) {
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
    ImagePtr loaded(image);
    if (vips_copy(loaded.get(), &image, nullptr) != 0) return nullptr;
  } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && thumb.tcolors == 3 &&
             static_cast<std::size_t>(thumb.twidth) * thumb.theight * 3 <= thumb.tlength) {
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
    preview.reset(image);
  }
  return preview;
}

constexpr int kMinPreviewSide = 64;

bool usablePreview(VipsImage* image) {
  return image != nullptr && std::max(vips_image_get_width(image), vips_image_get_height(image)) >= kMinPreviewSide;
}

// The largest JPEG stored inside a file that libraw cannot read or that has no
// preview libraw knows of (newer containers, cut-down files).
struct EmbeddedJpeg {
  std::vector<char> file;  // the whole file; the image below points into it
  ImagePtr image;
};

std::optional<EmbeddedJpeg> largestEmbeddedJpeg(const std::filesystem::path& path) {
  constexpr std::uintmax_t kMaxRawFile = 512ull << 20;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size < 4 || size > kMaxRawFile) return std::nullopt;
  EmbeddedJpeg found;
  found.file.resize(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(found.file.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  const std::string_view bytes(found.file.data(), found.file.size());
  std::int64_t bestPixels = 0;
  int candidates = 0;
  for (std::size_t at = bytes.find("\xFF\xD8\xFF"); at != std::string_view::npos && candidates < 32;
       at = bytes.find("\xFF\xD8\xFF", at + 3)) {
    ++candidates;
    ImagePtr image(vips_image_new_from_buffer(found.file.data() + at, found.file.size() - at, "", "access",
                                              VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr));
    if (!image) continue;
    const std::int64_t pixels =
        static_cast<std::int64_t>(vips_image_get_width(image.get())) * vips_image_get_height(image.get());
    if (pixels > bestPixels && pixels <= kMaxPixels && usablePreview(image.get())) {
      bestPixels = pixels;
      found.image = std::move(image);
    }
  }
  forgetLibraryErrors();
  if (!found.image) return std::nullopt;
  return found;
}

DecodedPhoto decodeRaw(const std::filesystem::path& path) {
  RawPtr raw = openRaw(path);
  if (!raw) {
    auto embedded = largestEmbeddedJpeg(path);
    if (!embedded) return failure(DecodeStatus::failed, "Not a readable RAW file");
    DecodedPhoto photo;
    readMetadata(embedded->image.get(), photo);
    VipsImage* small = nullptr;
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
  const bool swapped = sizes.flip == 5 || sizes.flip == 6;
  photo.pixelWidth = swapped ? sizes.height : sizes.width;
  photo.pixelHeight = swapped ? sizes.width : sizes.height;
  if (raw->imgdata.other.timestamp > 0) photo.takenAt = static_cast<std::int64_t>(raw->imgdata.other.timestamp);
  photo.hasCameraMetadata = raw->imgdata.idata.make[0] != '\0' || raw->imgdata.idata.model[0] != '\0';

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
  const std::int64_t previewPixels =
      static_cast<std::int64_t>(vips_image_get_width(preview.get())) * vips_image_get_height(preview.get());
  if (previewPixels > kMaxPixels) return failure(DecodeStatus::failed, megapixelsMessage(previewPixels));
  VipsImage* small = nullptr;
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

}  // namespace

void ensureImageLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
  // ImageMagick (BMP) would start a thread per core for every image on top
  // of the engine's own workers.
#ifdef _WIN32
    if (std::getenv("MAGICK_THREAD_LIMIT") == nullptr) _putenv_s("MAGICK_THREAD_LIMIT", "1");
#else
    setenv("MAGICK_THREAD_LIMIT", "1", 0);
#endif
#ifdef __GLIBC__
    // Decoders allocate and free whole images from many threads; with glibc's
    // sliding threshold those land in per-thread heaps that never shrink, and
    // a long scan's memory grows to threads x largest image. Image-sized
    // blocks are mapped and returned instead.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    // Fixing that threshold also fixes the trim threshold at 128 KiB, which
    // would hand the heap back and fault it in again for every photo.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    // Orc's run-time code generation crashes when many threads compile at once
    // (seen with liborc 0.4.33); the plain C paths are fast enough at this size.
#ifdef _WIN32
    if (std::getenv("VIPS_NOVECTOR") == nullptr) _putenv_s("VIPS_NOVECTOR", "1");
#else
    setenv("VIPS_NOVECTOR", "1", 0);
#endif
    if (VIPS_INIT("zandel_bridge") != 0) return;
    // The engine runs one photo per worker thread; libvips must not add its own.
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), ignoreLog,
                      nullptr);
    g_log_set_handler("GLib-GObject", G_LOG_LEVEL_WARNING, ignoreLog, nullptr);
  });
}

DecodedPhoto decodePhoto(const std::filesystem::path& path, FileType type) {
  ensureImageLibrary();
  try {
    const OpenedPhoto opened(path);
    if (!opened.ok()) return failure(DecodeStatus::failed, opened.why());
    return type == FileType::raw ? decodeRaw(opened.readPath()) : decodeWithVips(opened.readPath(), type);
  } catch (const std::bad_alloc&) {
    return failure(DecodeStatus::failed, "Not enough memory to decode the image");
  }
}

bool writeThumbnail(const RgbImage& image, const std::filesystem::path& target) {
  ensureImageLibrary();
  if (image.width <= 0 || image.height <= 0) return false;
  const RgbImage small = shrinkToFit(image, kThumbnailSize);
  ImagePtr thumbnail(vips_image_new_from_memory(small.pixels.data(), small.pixels.size(), small.width, small.height, 3,
                                                VIPS_FORMAT_UCHAR));
  if (!thumbnail) return false;
  void* buffer = nullptr;
  std::size_t length = 0;
  if (vips_jpegsave_buffer(thumbnail.get(), &buffer, &length, "Q", 80, "strip", TRUE, nullptr) != 0) {
    forgetLibraryErrors();
    return false;
  }
  std::unique_ptr<void, GFree> bytes(buffer);
  std::filesystem::path temporary = target;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes.get()), static_cast<std::streamsize>(length));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

namespace {

Bytes encodeJpeg(VipsImage* image) {
  VipsImage* srgb = nullptr;
  if (vips_colourspace(image, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
    forgetLibraryErrors();
    throw DeclaredError("The RAW file's preview cannot be converted");
  }
  ImagePtr converted(srgb);
  void* buffer = nullptr;
  std::size_t length = 0;
  if (vips_jpegsave_buffer(converted.get(), &buffer, &length, "Q", 90, nullptr) != 0) {
    forgetLibraryErrors();
    throw DeclaredError("The RAW file's preview cannot be converted");
  }
  std::unique_ptr<void, GFree> bytes(buffer);
  const auto* data = static_cast<const std::uint8_t*>(bytes.get());
  return Bytes(data, data + length);
}

Bytes embeddedPreviewJpeg(const std::filesystem::path& path) {
  auto embedded = largestEmbeddedJpeg(path);
  if (!embedded) throw DeclaredError("The RAW file has no usable embedded preview");
  VipsImage* upright = nullptr;
  if (vips_autorot(embedded->image.get(), &upright, nullptr) != 0) {
    forgetLibraryErrors();
    throw DeclaredError("The RAW file's preview cannot be converted");
  }
  ImagePtr turned(upright);
  return encodeJpeg(turned.get());
}

}  // namespace

Bytes rawPreviewJpeg(const std::filesystem::path& original) {
  ensureImageLibrary();
  const OpenedPhoto opened(original);
  if (!opened.ok()) throw DeclaredError(opened.why());
  const std::filesystem::path& path = opened.readPath();
  RawPtr raw = openRaw(path);
  if (!raw) return embeddedPreviewJpeg(path);
  if (raw->unpack_thumb() != LIBRAW_SUCCESS) return embeddedPreviewJpeg(path);
  const auto& thumb = raw->imgdata.thumbnail;
  if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG && angleOfFlip(raw->imgdata.sizes.flip) == VIPS_ANGLE_D0 &&
      thumb.thumb != nullptr && thumb.tlength > 2 && static_cast<unsigned char>(thumb.thumb[0]) == 0xFF &&
      static_cast<unsigned char>(thumb.thumb[1]) == 0xD8) {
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
