#include "photo/photo_decoder.h"

#include "text/path_text.h"

#include <libraw/libraw.h>
#include <vips/vips.h>
// After vips.h: vips_vector_set_enabled, not part of the umbrella header.
#include <vips/vector.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "photo/coefficient_memory.h"
#include "photo/exif_time.h"
#include "photo/rgb_image_ops.h"
#include "photo/scaled_jpeg.h"
#include "photo/screenshot_detector.h"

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

// What the first bytes of a file tell, read through one stream before any
// library is asked.
class FileHead {
 public:
  explicit FileHead(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, 12> head{};
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head_.assign(head.data(), static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
    if (!at(0, "\xFF\xD8")) return;
    // A small JPEG without a start-of-scan marker has no picture to decode:
    // libjpeg stops at its header. Noise named ".jpg" is told apart this way.
    constexpr std::streamoff kSmall = 64 * 1024;
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kSmall) return;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    jpegWithoutScan_ = file.gcount() == size && bytes.find("\xFF\xDA") == std::string::npos;
  }

  bool at(std::size_t offset, std::string_view magic) const {
    return head_.size() >= offset + magic.size() && std::string_view(head_).substr(offset, magic.size()) == magic;
  }

  // Whether the file starts as a kind of image an allowed loader reads (the
  // tests libvips' loaders make). Asking libvips costs far more, and a library
  // can hold many files that are no image at all.
  bool mayBeImage() const {
    using namespace std::string_view_literals;
    return at(0, "\xFF\xD8"sv) || at(0, "\x89PNG\r\n\x1A\n"sv) || (at(0, "RIFF"sv) && at(8, "WEBP"sv)) ||
           at(0, "II*\0"sv) || at(0, "MM\0*"sv) || at(0, "II+\0"sv) || at(0, "MM\0+"sv) || at(4, "ftyp"sv) ||
           at(0, "BM"sv);
  }

  bool smallJpegWithoutScan() const { return jpegWithoutScan_; }

 private:
  std::string head_;
  bool jpegWithoutScan_ = false;
};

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

std::string metadataString(VipsImage* image, const char* field) {
  const char* value = nullptr;
  if (vips_image_get_typeof(image, field) == 0) return {};
  if (vips_image_get_string(image, field, &value) != 0 || value == nullptr) return {};
  return value;
}

// FNV-1a of make and model: bursts come from one camera.
std::uint32_t cameraKeyOf(std::string_view make, std::string_view model) {
  if (make.empty() && model.empty()) return 0;
  std::uint32_t hash = 2166136261u;
  const auto mix = [&](std::string_view text) {
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  };
  mix(make);
  mix("\n");
  mix(model);
  return hash == 0 ? 1 : hash;
}

// libvips formats EXIF strings as "value (value, ASCII, 20 components, ...)".
std::string exifValue(VipsImage* image, const char* field) {
  std::string text = metadataString(image, field);
  const auto paren = text.find(" (");
  if (paren != std::string::npos) text.resize(paren);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The program that made the file, from the EXIF software tag, the PNG text
// chunks and the XMP packet (screen-capture tools of some systems mark their
// files there).
SoftwareKind softwareOf(VipsImage* header) {
  std::vector<std::string> names;
  if (std::string software = exifValue(header, "exif-ifd0-Software"); !software.empty()) names.push_back(software);
  if (gchar** fields = vips_image_get_fields(header)) {
    for (gchar** field = fields; *field != nullptr; ++field) {
      const std::string_view name(*field);
      if (name.rfind("png-comment-", 0) != 0) continue;
      const std::string key(name.substr(name.find('-', 12) + 1));
      if (key == "Software" || key == "Source" || key == "Comment" || key == "Description" || key == "Title") {
        names.push_back(metadataString(header, *field));
      }
    }
    g_strfreev(fields);
  }
  // In XMP: the creating program, and the comment some systems mark their
  // captures with.
  const void* xmp = nullptr;
  std::size_t length = 0;
  if (vips_image_get_typeof(header, VIPS_META_XMP_NAME) != 0 &&
      vips_image_get_blob(header, VIPS_META_XMP_NAME, &xmp, &length) == 0 && xmp != nullptr) {
    const std::string_view packet(static_cast<const char*>(xmp), std::min<std::size_t>(length, 256 * 1024));
    if (packet.find(">Screenshot<") != std::string_view::npos) return SoftwareKind::screenshotTool;
    if (const auto tool = packet.find("CreatorTool"); tool != std::string_view::npos) {
      const std::string_view rest = packet.substr(tool + 11, 200);
      const auto begin = rest.find_first_of("\">");
      if (begin != std::string_view::npos) {
        const auto end = rest.find_first_of("\"<", begin + 1);
        names.emplace_back(rest.substr(begin + 1, end == std::string_view::npos ? end : end - begin - 1));
      }
    }
  }
  SoftwareKind kind = SoftwareKind::unknown;
  for (const std::string& name : names) {
    const SoftwareKind found = softwareKindOf(name);
    if (found == SoftwareKind::screenshotTool) return found;
    if (found != SoftwareKind::unknown) kind = found;
  }
  return kind;
}

void readMetadata(VipsImage* header, DecodedPhoto& photo) {
  constexpr std::array<std::pair<const char*, const char*>, 3> kTimes = {{
      {"exif-ifd2-DateTimeOriginal", "exif-ifd2-SubSecTimeOriginal"},
      {"exif-ifd2-DateTimeDigitized", "exif-ifd2-SubSecTimeDigitized"},
      {"exif-ifd0-DateTime", "exif-ifd2-SubSecTime"},
  }};
  for (const auto& [field, subseconds] : kTimes) {
    if (auto taken = parseExifDateTime(exifValue(header, field))) {
      photo.takenAt = taken;
      photo.takenMillis = parseExifSubseconds(exifValue(header, subseconds));
      break;
    }
  }
  const std::string make = exifValue(header, "exif-ifd0-Make");
  const std::string model = exifValue(header, "exif-ifd0-Model");
  photo.hasCameraMetadata = !make.empty() || !model.empty();
  photo.cameraKey = cameraKeyOf(make, model);
  // Only what no camera made can be a screenshot; camera photos skip the
  // further metadata calls, which serialise on the image library's lock.
  if (!photo.hasCameraMetadata) photo.software = softwareOf(header);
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

// Decoders that need the whole image in memory (HEIF, ImageMagick, RAW
// previews) run on a few threads of their own. A few at a time keep a scan's
// memory bounded whatever the number of workers, and their large blocks stay
// in those threads' heaps instead of spreading over every worker's.
class WholeImageThreads {
 public:
  static constexpr int kThreads = 4;

  static WholeImageThreads& instance() {
    // Never destroyed: its threads wait for work until the process ends.
    static WholeImageThreads* threads = new WholeImageThreads();
    return *threads;
  }

  template <class Work>
  auto run(Work&& work) -> decltype(work()) {
    if (current_) return work();
    std::packaged_task<decltype(work())()> task(std::forward<Work>(work));
    auto result = task.get_future();
    {
      std::lock_guard lock(mutex_);
      queue_.emplace_back([&task] { task(); });
    }
    wake_.notify_one();
    return result.get();
  }

 private:
  WholeImageThreads() {
    for (int i = 0; i < kThreads; ++i) {
      std::thread([this] {
        current_ = true;
        while (true) {
          std::function<void()> work;
          {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty(); });
            work = std::move(queue_.front());
            queue_.pop_front();
          }
          work();
        }
      }).detach();
    }
  }

  static thread_local bool current_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

thread_local bool WholeImageThreads::current_ = false;

// ".<process nonce>-<counter>.part": unique within the process by the
// counter, across processes by the random nonce.
std::string uniquePartSuffix() {
  static const std::uint64_t nonce = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> counter{0};
  char text[64];
  std::snprintf(text, sizeof text, ".%016llx-%llu.part", static_cast<unsigned long long>(nonce),
                static_cast<unsigned long long>(counter.fetch_add(1)));
  return text;
}

DecodedPhoto failure(DecodeStatus status, std::string message) {
  DecodedPhoto photo;
  photo.status = status;
  photo.message = std::move(message);
  return photo;
}

std::string megapixelsMessage(std::int64_t pixels) {
  return "The image is too large to analyse (" + std::to_string(pixels / 1'000'000) + " megapixels)";
}

DecodedPhoto decodeWithLoader(FileType type, const std::string& name, const char* loader);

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
  // HEIF, WebP and ImageMagick decode whole images in memory (ImageMagick
  // even to read the header).
  const std::string_view kind(loader);
  const bool wholeImage = kind.find("Heif") != std::string_view::npos || kind.find("Webp") != std::string_view::npos ||
                          kind.find("Magick") != std::string_view::npos;
  if (wholeImage) return WholeImageThreads::instance().run([&] { return decodeWithLoader(type, name, loader); });
  return decodeWithLoader(type, name, loader);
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
    int shrink = 8;
    // Never below one row or column: libvips aborts the process on an empty image.
    while (shrink > 1 && (std::max(width, height) / shrink < kWorkingSize || std::min(width, height) < shrink)) {
      shrink /= 2;
    }
    if (multiScan != 0) {
      // Straight through libjpeg, whose coefficients then live in memory the
      // engine reuses and gives back, not in the worker's heap for good.
      ScaledJpeg direct = decodeScaledJpeg(name, shrink);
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
// preview libraw knows of (newer containers, cut-down files). The file is
// read through a small window: only the chosen JPEG is held in memory.
struct EmbeddedJpeg {
  std::vector<char> bytes;  // the JPEG alone; the image below points into it
  ImagePtr image;
};

struct JpegExtent {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::int64_t pixels = 0;
};

class FileWindow {
 public:
  explicit FileWindow(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
  bool good() const { return static_cast<bool>(in_); }
  // Reads `count` bytes at `at`; false at the end of the file.
  bool read(std::uint64_t at, char* out, std::size_t count) {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(out, static_cast<std::streamsize>(count));
    return in_.gcount() == static_cast<std::streamsize>(count);
  }
  std::size_t readSome(std::uint64_t at, char* out, std::size_t count) {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(out, static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(std::max<std::streamsize>(0, in_.gcount()));
  }

 private:
  std::ifstream in_;
};

constexpr std::size_t kWindow = 1 << 20;
constexpr std::uint64_t kMaxPreviewBytes = 256ull << 20;

// The size and extent of a JPEG starting at `begin`: its segments up to the
// scan, then the entropy-coded data up to the end-of-image marker (inside the
// data every 0xFF is followed by 0 or a restart marker).
std::optional<JpegExtent> jpegExtent(FileWindow& file, std::uint64_t begin, std::uint64_t fileSize) {
  JpegExtent extent;
  extent.begin = begin;
  std::uint64_t at = begin + 2;
  unsigned char head[9];
  while (true) {
    if (!file.read(at, reinterpret_cast<char*>(head), 4) || head[0] != 0xFF) return std::nullopt;
    const unsigned char marker = head[1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9) return std::nullopt;
    const std::uint64_t length = (static_cast<std::uint64_t>(head[2]) << 8) | head[3];
    if (length < 2) return std::nullopt;
    // Previews are baseline or progressive; a lossless frame is a RAW's
    // sensor data, which is no picture to show.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && marker != 0xC0 && marker != 0xC1 && marker != 0xC2) return std::nullopt;
    if (frame) {
      if (length < 7 || !file.read(at + 4, reinterpret_cast<char*>(head), 5)) return std::nullopt;
      const std::int64_t height = (head[1] << 8) | head[2];
      const std::int64_t width = (head[3] << 8) | head[4];
      extent.pixels = width * height;
    }
    at += 2 + length;
    if (marker == 0xDA) break;
  }
  if (extent.pixels <= 0) return std::nullopt;
  std::vector<char> window(kWindow);
  bool lastWasMarker = false;
  while (at < fileSize) {
    const std::size_t got = file.readSome(at, window.data(), window.size());
    if (got == 0) return std::nullopt;
    for (std::size_t i = 0; i < got; ++i) {
      const auto byte = static_cast<unsigned char>(window[i]);
      if (lastWasMarker && byte == 0xD9) {
        extent.end = at + i + 1;
        return extent;
      }
      lastWasMarker = byte == 0xFF;
    }
    at += got;
  }
  return std::nullopt;
}

std::optional<EmbeddedJpeg> largestEmbeddedJpeg(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size < 4) return std::nullopt;
  FileWindow file(path);
  if (!file.good()) return std::nullopt;
  // Where JPEGs start: at most 32, found through the window.
  std::vector<std::uint64_t> starts;
  std::vector<char> window(kWindow + 2);
  for (std::uint64_t at = 0; at < size && starts.size() < 32;) {
    const std::size_t got = file.readSome(at, window.data(), window.size());
    if (got < 3) break;
    const std::string_view bytes(window.data(), got);
    for (std::size_t found = bytes.find("\xFF\xD8\xFF"); found != std::string_view::npos && starts.size() < 32;
         found = bytes.find("\xFF\xD8\xFF", found + 1)) {
      if (found + 3 <= kWindow || at + kWindow >= size) starts.push_back(at + found);
    }
    at += kWindow;
  }
  std::vector<JpegExtent> extents;
  std::uint64_t skipUntil = 0;
  for (const std::uint64_t start : starts) {
    // A JPEG inside another (an EXIF thumbnail) is no candidate of its own.
    if (start < skipUntil) continue;
    if (auto extent = jpegExtent(file, start, size)) {
      skipUntil = extent->end;
      if (extent->pixels <= kMaxPixels) extents.push_back(*extent);
    }
  }
  std::sort(extents.begin(), extents.end(),
            [](const JpegExtent& a, const JpegExtent& b) { return a.pixels > b.pixels; });
  for (const auto& extent : extents) {
    if (extent.end - extent.begin > kMaxPreviewBytes) continue;
    EmbeddedJpeg found;
    found.bytes.resize(static_cast<std::size_t>(extent.end - extent.begin));
    if (!file.read(extent.begin, found.bytes.data(), found.bytes.size())) continue;
    found.image.reset(vips_image_new_from_buffer(found.bytes.data(), found.bytes.size(), "", "access",
                                                 VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr));
    if (found.image && usablePreview(found.image.get())) return found;
    forgetLibraryErrors();
  }
  return std::nullopt;
}

DecodedPhoto decodeRawHere(const std::filesystem::path& path) {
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
  photo.cameraKey = cameraKeyOf(raw->imgdata.idata.make, raw->imgdata.idata.model);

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

// libraw's buffers and the preview count like a whole-image decoder's.
DecodedPhoto decodeRaw(const std::filesystem::path& path) {
  return WholeImageThreads::instance().run([&] { return decodeRawHere(path); });
}

std::optional<std::string>& imageLibraryProblemSlot() {
  static std::optional<std::string> problem;
  return problem;
}

}  // namespace

void startImageLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
  // ImageMagick (BMP) would start a thread per core for every image on top
  // of the engine's own workers. It reads this when it first loads, so it is
  // set here, before any worker runs, and never over the host's own choice.
#ifdef _WIN32
    if (std::getenv("MAGICK_THREAD_LIMIT") == nullptr) _putenv_s("MAGICK_THREAD_LIMIT", "1");
#else
    setenv("MAGICK_THREAD_LIMIT", "1", 0);
#endif
    if (VIPS_INIT("zandel_bridge") != 0) {
      const char* reason = vips_error_buffer();
      std::string message = "The image library could not start";
      if (reason != nullptr && *reason != '\0') {
        std::string detail(reason);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
        message += ": " + detail;
      }
      vips_error_clear();
      imageLibraryProblemSlot() = message;
      return;
    }
    // Orc's run-time code generation crashes when many threads compile at once
    // (seen with liborc 0.4.33); the plain C paths are fast enough at this size.
    vips_vector_set_enabled(FALSE);
    // The engine runs one photo per worker thread; libvips must not add its own.
    vips_concurrency_set(1);
    // Every image is read once: a cache would only hold memory.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), ignoreLog,
                      nullptr);
    g_log_set_handler("GLib-GObject", G_LOG_LEVEL_WARNING, ignoreLog, nullptr);
  });
}

void releaseDecoderMemory() {
  // libvips keeps nothing between photos: its operation cache is sized to
  // nothing when it starts (vips_cache_drop_all would tear the cache down for
  // good, as at shutdown).
  CoefficientMemory::instance().releaseFree();
}

std::optional<std::string> imageLibraryProblem() {
  startImageLibrary();
  return imageLibraryProblemSlot();
}

void setImageLibraryProblemForTesting(std::optional<std::string> problem) {
  startImageLibrary();
  imageLibraryProblemSlot() = std::move(problem);
}

DecodedPhoto decodePhoto(const std::filesystem::path& path, FileType type) {
  if (auto problem = imageLibraryProblem()) return failure(DecodeStatus::failed, std::move(*problem));
  try {
    const OpenedPhoto opened(path);
    if (!opened.ok()) return failure(DecodeStatus::failed, opened.why());
    return type == FileType::raw ? decodeRaw(opened.readPath()) : decodeWithVips(opened.readPath(), type);
  } catch (const std::bad_alloc&) {
    return failure(DecodeStatus::failed, "Not enough memory to decode the image");
  }
}

bool writeThumbnail(const RgbImage& image, const std::filesystem::path& target) {
  if (imageLibraryProblem()) return false;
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
  // A name of its own: two scans (or engines) may write one thumbnail at once.
  std::filesystem::path temporary = target;
  temporary += uniquePartSuffix();
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes.get()), static_cast<std::streamsize>(length));
    // A full disk may show only when the last block is written at close.
    out.close();
    if (out.fail()) {
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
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

Bytes rawPreviewHere(const std::filesystem::path& path) {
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

}  // namespace

Bytes rawPreviewJpeg(const std::filesystem::path& path) {
  if (auto problem = imageLibraryProblem()) throw DeclaredError(*problem);
  const OpenedPhoto opened(path);
  if (!opened.ok()) throw DeclaredError(opened.why());
  return WholeImageThreads::instance().run([&] { return rawPreviewHere(opened.readPath()); });
}

}  // namespace zandel::engine
