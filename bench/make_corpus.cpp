// Builds the labelled benchmark corpus from real photos: 12-megapixel
// originals, the variant classes the engine must group, burst-like sequences,
// format conversions, screenshots, and unrelated 12-megapixel photos for speed.
//
//   zandel_make_corpus <output folder> <screenshot folder or -> <photo>...
//   ZANDEL_CORPUS_MANY=100000 zandel_make_corpus <output folder> - -
//     (only the library-scale set: small unrelated photos in <output>/many)
//   ZANDEL_CORPUS_NEAR=8000 ...    pixel-identical small photos, <output>/near/8000
//   ZANDEL_CORPUS_BROKEN=100000 ...  broken ".jpg" files, <output>/broken/100000
//   ZANDEL_CORPUS_SCALE=1 ...      1x, 2x, 4x of <output>/speed as hard links, <output>/scale
//   ZANDEL_CORPUS_PROGRESSIVE=360 ...  progressive JPEGs of 2 to 12 megapixels, <output>/progressive/360
//   ZANDEL_CORPUS_LARGE=48 ...     27- and 48-megapixel JPEGs, baseline and progressive, <output>/large/48
//   ZANDEL_CORPUS_MIXED=1 zandel_make_corpus <output> - <raw>...
//                                  a library of 228 photos in every format, <output>/mixed
//   ZANDEL_CORPUS_SESSION=20000 ... the session benchmark's library, <output>/session/20000
//     (the last three are made from <output>/speed)
//   ZANDEL_CORPUS_FLAGS=1 zandel_make_corpus <output> - <kind>:<file>...
//     (only the blur and screenshot set, <output>/flags, see makeFlags)
//
// Writes <output>/labels.tsv: path (relative), class, source id.
#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dispatch/parallel_for.h"

namespace fs = std::filesystem;

namespace {

std::mutex labelsMutex;
std::ofstream labels;

void label(const fs::path& root, const fs::path& file, const std::string& kind, const std::string& source) {
  std::lock_guard lock(labelsMutex);
  labels << fs::relative(file, root).string() << '\t' << kind << '\t' << source << '\n';
}

struct Unref {
  void operator()(VipsImage* image) const {
    if (image) g_object_unref(image);
  }
};
using Image = std::unique_ptr<VipsImage, Unref>;

Image take(VipsImage* image) { return Image(image); }

std::string exifDate(int day, int hour, int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof text, "2021:%02d:%02d %02d:%02d:%02d", 1 + day / 28 % 12, 1 + day % 28, hour, minute,
                second);
  return text;
}

// A copy with the capture date set (EXIF is rewritten from these fields on save).
Image withDate(VipsImage* in, const std::string& date) {
  VipsImage* out = nullptr;
  if (vips_copy(in, &out, nullptr) != 0) return nullptr;
  vips_image_set_string(out, "exif-ifd2-DateTimeOriginal", date.c_str());
  vips_image_set_string(out, "exif-ifd0-Make", "Benchcam");
  return take(out);
}

Image resizeTo(VipsImage* in, int width, int height) {
  VipsImage* out = nullptr;
  if (vips_thumbnail_image(in, &out, width, "height", height, "size", VIPS_SIZE_FORCE, nullptr) != 0) return nullptr;
  return take(out);
}

Image crop(VipsImage* in, double left, double top, double keep) {
  const int w = vips_image_get_width(in), h = vips_image_get_height(in);
  VipsImage* out = nullptr;
  if (vips_extract_area(in, &out, int(left * w), int(top * h), int(keep * w), int(keep * h), nullptr) != 0)
    return nullptr;
  return take(out);
}

bool saveJpeg(VipsImage* image, const fs::path& file, int quality) {
  return vips_jpegsave(image, file.c_str(), "Q", quality, nullptr) == 0;
}

bool save(VipsImage* image, const fs::path& file) {
  return vips_image_write_to_file(image, file.c_str(), nullptr) == 0;
}

void makeSource(const fs::path& out, const fs::path& photo, std::size_t index) {
  const std::string source = "s" + std::to_string(index);
  Image loaded = take(vips_image_new_from_file(photo.c_str(), nullptr));
  if (!loaded) return;
  VipsImage* flat = nullptr;
  if (vips_image_hasalpha(loaded.get())) {
    vips_flatten(loaded.get(), &flat, nullptr);
  } else {
    vips_copy(loaded.get(), &flat, nullptr);
  }
  Image base = take(flat);
  VipsImage* srgb = nullptr;
  if (vips_colourspace(base.get(), &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return;
  base = take(srgb);
  // 12 megapixels, 4:3.
  Image twelve = resizeTo(base.get(), 4000, 3000);
  Image original = withDate(twelve.get(), exifDate(int(index), 12, 0, 0));
  if (!original) return;
  const auto put = [&](const fs::path& file, const std::string& kind, auto&& writer) {
    fs::create_directories(file.parent_path());
    if (writer(file)) label(out, file, kind, source);
  };
  const fs::path labelled = out / "labelled";
  put(labelled / "originals" / (source + ".jpg"), "original", [&](auto& f) { return saveJpeg(original.get(), f, 90); });
  put(labelled / "exact" / (source + ".jpg"), "exact",
      [&](auto& f) { return fs::copy_file(labelled / "originals" / (source + ".jpg"), f); });
  put(labelled / "reencode" / (source + ".jpg"), "reencode", [&](auto& f) { return saveJpeg(original.get(), f, 60); });
  put(labelled / "resize" / (source + ".jpg"), "resize", [&](auto& f) {
    Image small = resizeTo(original.get(), 1600, 1200);
    return small && saveJpeg(small.get(), f, 85);
  });
  put(labelled / "crop" / (source + ".jpg"), "crop", [&](auto& f) {
    Image cut = crop(original.get(), 0.03, 0.03, 0.94);
    return cut && saveJpeg(cut.get(), f, 88);
  });
  put(labelled / "brightness" / (source + ".jpg"), "brightness", [&](auto& f) {
    VipsImage* lighter = nullptr;
    if (vips_linear1(original.get(), &lighter, 1.1, 8.0, "uchar", TRUE, nullptr) != 0) return false;
    Image image = take(lighter);
    return saveJpeg(image.get(), f, 88);
  });
  put(labelled / "blurred" / (source + ".jpg"), "blurred", [&](auto& f) {
    // Out of focus at 12 megapixels: blurred at a quarter of the size, then scaled back.
    Image quarter = resizeTo(original.get(), 1000, 750);
    VipsImage* soft = nullptr;
    if (!quarter || vips_gaussblur(quarter.get(), &soft, 3.0, nullptr) != 0) return false;
    Image blurred = take(soft);
    Image back = resizeTo(blurred.get(), 4000, 3000);
    Image dated = back ? withDate(back.get(), exifDate(int(index), 12, 0, 0)) : nullptr;
    return dated && saveJpeg(dated.get(), f, 88);
  });
  // Burst: four frames a second apart, the camera drifting a little.
  for (int frame = 0; frame < 4; ++frame) {
    put(labelled / "bursts" / source / ("frame" + std::to_string(frame) + ".jpg"), "burst", [&](auto& f) {
      // Another view of the scene than the original (its centre), so the
      // frames form their own group.
      Image cut = crop(twelve.get(), 0.2 + 0.008 * frame, 0.2 + 0.005 * frame, 0.6);
      Image sized = cut ? resizeTo(cut.get(), 4000, 3000) : nullptr;
      Image dated = sized ? withDate(sized.get(), exifDate(int(index) + 400, 9, 30, frame)) : nullptr;
      return dated && saveJpeg(dated.get(), f, 90);
    });
  }
  // Other formats of the original, smaller (HEIC encodes slowly).
  Image medium = resizeTo(original.get(), 2000, 1500);
  for (const char* extension : {"heic", "webp", "tif", "bmp", "png"}) {
    put(labelled / "formats" / (source + "." + extension), std::string("format_") + extension,
        [&](auto& f) { return medium && save(medium.get(), f); });
  }
  // Unrelated 12-megapixel photos for the speed runs: far-apart crops, mirrored.
  for (int part = 0; part < 6; ++part) {
    put(out / "speed" / (source + "_" + std::to_string(part) + ".jpg"), "speed", [&](auto& f) {
      Image cut = crop(base.get(), 0.5 * (part % 2), 0.5 * (part / 2 % 2), 0.5);
      Image sized = cut ? resizeTo(cut.get(), 4000, 3000) : nullptr;
      if (!sized) return false;
      VipsImage* flipped = nullptr;
      if (part >= 4 && vips_flip(sized.get(), &flipped, VIPS_DIRECTION_VERTICAL, nullptr) == 0) sized = take(flipped);
      Image dated = withDate(sized.get(), exifDate(int(index) + 800 + part * 10, 15, 0, 0));
      return dated && saveJpeg(dated.get(), f, 90);
    });
  }
}

// --- The blur and screenshot set ---------------------------------------------

struct FlagLabel {
  std::string kind;    // class of the file
  std::string source;  // what it was made from: copies share it
  char blurred = '-';  // '1' blurred, '0' sharp enough, '-' not graded
  char screenshot = '0';
  bool heldOut = false;  // kept out of tuning
};

std::mutex flagsMutex;
std::ofstream flagLabels;

void flagLabel(const fs::path& root, const fs::path& file, const FlagLabel& l) {
  std::lock_guard lock(flagsMutex);
  flagLabels << fs::relative(file, root).string() << '\t' << l.kind << '\t' << l.source << '\t' << l.blurred << '\t'
             << l.screenshot << '\t' << (l.heldOut ? "held" : "tune") << '\n';
}

// Strips every metadata field (camera, dates, software), as an export does.
Image stripped(VipsImage* in) {
  VipsImage* out = nullptr;
  if (vips_copy(in, &out, nullptr) != 0) return nullptr;
  gchar** fields = vips_image_get_fields(out);
  for (gchar** f = fields; *f != nullptr; ++f) {
    const std::string_view name(*f);
    if (name.rfind("exif-", 0) == 0 || name.rfind("png-comment", 0) == 0 || name == "xmp-data" || name == "iptc-data" ||
        name == "icc-profile-data") {
      vips_image_remove(out, *f);
    }
  }
  g_strfreev(fields);
  return take(out);
}

Image flattenedSrgb(const fs::path& file, int maxSide) {
  Image loaded = take(vips_image_new_from_file(file.c_str(), nullptr));
  if (!loaded) return nullptr;
  VipsImage* step = nullptr;
  if (vips_image_hasalpha(loaded.get())) {
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    const int failed = vips_flatten(loaded.get(), &step, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0) return nullptr;
    loaded = take(step);
  }
  if (vips_colourspace(loaded.get(), &step, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return nullptr;
  loaded = take(step);
  if (vips_cast_uchar(loaded.get(), &step, nullptr) != 0) return nullptr;
  loaded = take(step);
  const int w = vips_image_get_width(loaded.get()), h = vips_image_get_height(loaded.get());
  if (std::max(w, h) > maxSide) {
    const double scale = double(maxSide) / std::max(w, h);
    return resizeTo(loaded.get(), std::max(1, int(w * scale)), std::max(1, int(h * scale)));
  }
  // Decoded once into memory: the variants read it many times.
  VipsImage* memory = vips_image_copy_memory(loaded.get());
  return take(memory);
}

// A Gaussian blur of `share` of the long side.
Image gaussian(VipsImage* in, double share) {
  const double sigma = share * std::max(vips_image_get_width(in), vips_image_get_height(in));
  VipsImage* out = nullptr;
  if (vips_gaussblur(in, &out, sigma, "min_ampl", 0.05, nullptr) != 0) return nullptr;
  return take(out);
}

// A sideways shake: the mean over a horizontal line of `share` of the long side.
Image motion(VipsImage* in, double share) {
  const int length = std::max(3, int(share * std::max(vips_image_get_width(in), vips_image_get_height(in))));
  VipsImage* mask = vips_image_new_matrix(length, 1);
  for (int i = 0; i < length; ++i) *VIPS_MATRIX(mask, i, 0) = 1.0;
  vips_image_set_double(mask, "scale", length);
  Image line = take(mask);
  VipsImage* out = nullptr;
  if (vips_conv(in, &out, line.get(), "precision", VIPS_PRECISION_INTEGER, nullptr) != 0) return nullptr;
  return take(out);
}

bool savePng(VipsImage* image, const fs::path& file, int compression) {
  return vips_pngsave(image, file.c_str(), "compression", compression, "strip", TRUE, nullptr) == 0;
}

bool saveStrippedJpeg(VipsImage* image, const fs::path& file, int quality) {
  return vips_jpegsave(image, file.c_str(), "Q", quality, "strip", TRUE, nullptr) == 0;
}

// Photographic sources ("sharp" or "soft" pictures, both in focus), each in
// one of three roles: beside its copies and blurred copies (blur judged within
// a group); a blurred copy alone, its original absent; the original alone
// with a re-encode, and an export without metadata at a screen size.
void makeBlurSource(const fs::path& root, const fs::path& file, const std::string& kind, std::size_t index) {
  const std::string source = kind + std::to_string(index);
  const bool held = index % 4 == 3;
  Image base = flattenedSrgb(file, 4000);
  if (!base) return;
  Image original = withDate(base.get(), exifDate(int(index) + 100, 10, 0, 0));
  if (!original) return;
  const fs::path folder = root / "photos";
  const auto put = [&](const fs::path& path, const std::string& cls, char blurred, auto&& writer) {
    fs::create_directories(path.parent_path());
    if (writer(path)) flagLabel(root, path, {cls, source, blurred, '0', held});
  };
  // An edit of the photo: its capture time stays.
  const std::string date = exifDate(int(index) + 100, 10, 0, 0);
  const auto blurredJpeg = [&](Image image) {
    return [&date, image = std::shared_ptr<VipsImage>(image.release(), Unref())](const fs::path& f) {
      if (!image) return false;
      Image dated = withDate(image.get(), date);
      return dated && saveJpeg(dated.get(), f, 90);
    };
  };
  constexpr double kStrengths[3] = {0.0025, 0.005, 0.01};
  const int role = int(index % 3);
  const std::string name = source + ".jpg";
  if (role == 0 || role == 2) {
    put(folder / "originals" / name, kind, '0', [&](auto& f) { return saveJpeg(original.get(), f, 92); });
    put(folder / "reencode" / name, kind + "_reencode", '0', [&](auto& f) { return saveJpeg(original.get(), f, 70); });
  }
  if (role == 0) {
    put(folder / "resize" / name, kind + "_resize", '0', [&](auto& f) {
      Image half =
          resizeTo(original.get(), vips_image_get_width(original.get()) / 2, vips_image_get_height(original.get()) / 2);
      return half && saveJpeg(half.get(), f, 88);
    });
    for (int s = 0; s < 3; ++s) {
      put(folder / ("blur" + std::to_string(s + 1)) / name, "blurred_beside", '1',
          blurredJpeg(gaussian(original.get(), kStrengths[s])));
    }
    put(folder / "motion" / name, "blurred_beside", '1', blurredJpeg(motion(original.get(), 0.012)));
  }
  if (role == 1) {
    const int strength = int(index / 3 % 4);
    put(folder / "alone" / name, "blurred_alone", '1',
        blurredJpeg(strength == 3 ? motion(original.get(), 0.012) : gaussian(original.get(), kStrengths[strength])));
  }
  if (role == 2) {
    // A web export: no metadata, 1920 x 1080, PNG.
    put(folder / "exports" / (source + ".png"), "photo_export", '0', [&](auto& f) {
      const int w = vips_image_get_width(original.get()), h = vips_image_get_height(original.get());
      const int wide = std::min(h, w * 9 / 16);
      VipsImage* band = nullptr;
      if (vips_extract_area(original.get(), &band, 0, (h - wide) / 2, w, wide, nullptr) != 0) return false;
      Image cut = take(band);
      Image sized = resizeTo(cut.get(), 1920, 1080);
      Image bare = sized ? stripped(sized.get()) : nullptr;
      return bare && savePng(bare.get(), f, 6);
    });
  }
}

// A frame of `share` of the short side around the picture, in one grey level.
Image framed(VipsImage* in, double share, double level) {
  const int w = vips_image_get_width(in), h = vips_image_get_height(in);
  const int border = std::max(2, int(share * std::min(w, h)));
  VipsArrayDouble* colour = vips_array_double_newv(3, level, level, level);
  VipsImage* out = nullptr;
  const int failed = vips_embed(in, &out, border, border, w + 2 * border, h + 2 * border, "extend",
                                VIPS_EXTEND_BACKGROUND, "background", colour, nullptr);
  vips_area_unref(VIPS_AREA(colour));
  return failed != 0 ? nullptr : take(out);
}

// A white text mark in the lower right corner, as photo sites stamp their
// pictures (a bar of strokes where the text renderer is missing).
Image watermarked(VipsImage* in, std::size_t index) {
  const int w = vips_image_get_width(in), h = vips_image_get_height(in);
  VipsImage* text = nullptr;
  const std::string mark = "\xC2\xA9 Photo " + std::to_string(2010 + index % 14) + " example.org";
  Image mask;
  if (vips_text(&text, mark.c_str(), "width", w / 3, "height", std::max(12, h / 18), "font", "sans bold", nullptr) ==
      0) {
    mask = take(text);
  } else {
    VipsImage* bar = nullptr;
    if (vips_black(&bar, w / 3, std::max(12, h / 18), nullptr) != 0) return nullptr;
    mask = take(bar);
  }
  const int mw = vips_image_get_width(mask.get()), mh = vips_image_get_height(mask.get());
  VipsImage* placed = nullptr;
  if (vips_embed(mask.get(), &placed, std::max(0, w - mw - w / 40), std::max(0, h - mh - h / 40), w, h, nullptr) != 0)
    return nullptr;
  Image where = take(placed);
  // 70 % white where the text is.
  VipsImage* weight = nullptr;
  if (vips_linear1(where.get(), &weight, 0.7, 0.0, "uchar", TRUE, nullptr) != 0) return nullptr;
  Image blend = take(weight);
  VipsImage* white = nullptr;
  if (vips_linear1(in, &white, 0.0, 255.0, "uchar", TRUE, nullptr) != 0) return nullptr;
  Image paper = take(white);
  VipsImage* out = nullptr;
  if (vips_ifthenelse(blend.get(), paper.get(), in, &out, "blend", TRUE, nullptr) != 0) return nullptr;
  return take(out);
}

Image greyscale(VipsImage* in) {
  VipsImage* grey = nullptr;
  if (vips_colourspace(in, &grey, VIPS_INTERPRETATION_B_W, nullptr) != 0) return nullptr;
  Image g = take(grey);
  VipsImage* out = nullptr;
  if (vips_colourspace(g.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return nullptr;
  return take(out);
}

Image sepia(VipsImage* in) {
  VipsImage* matrix = vips_image_new_matrixv(3, 3, 0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131);
  Image m = take(matrix);
  VipsImage* mixed = nullptr;
  if (vips_recomb(in, &mixed, m.get(), nullptr) != 0) return nullptr;
  Image toned = take(mixed);
  VipsImage* out = nullptr;
  if (vips_cast_uchar(toned.get(), &out, nullptr) != 0) return nullptr;
  return take(out);
}

// Straightened by a few degrees: rotated, then cut to the largest upright
// rectangle without the corners.
Image straightened(VipsImage* in, double degrees) {
  const int w = vips_image_get_width(in), h = vips_image_get_height(in);
  VipsImage* turned = nullptr;
  if (vips_rotate(in, &turned, degrees, nullptr) != 0) return nullptr;
  Image t = take(turned);
  const double radians = std::abs(degrees) * 3.14159265358979 / 180.0;
  const double keep = 1.0 / (std::cos(radians) + std::sin(radians) * std::max(w, h) / std::min(w, h));
  const int tw = vips_image_get_width(t.get()), th = vips_image_get_height(t.get());
  const int cw = int(w * keep), ch = int(h * keep);
  VipsImage* out = nullptr;
  if (vips_extract_area(t.get(), &out, (tw - cw) / 2, (th - ch) / 2, cw, ch, nullptr) != 0) return nullptr;
  return take(out);
}

Image rotated90(VipsImage* in) {
  VipsImage* out = nullptr;
  if (vips_rot(in, &out, VIPS_ANGLE_D90, nullptr) != 0) return nullptr;
  return take(out);
}

Image longSide(VipsImage* in, int side) {
  const int w = vips_image_get_width(in), h = vips_image_get_height(in);
  const double scale = double(side) / std::max(w, h);
  return resizeTo(in, std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

// A capture time and nothing else: a burst whose camera fields an export
// removed.
Image onlyDate(VipsImage* in, const std::string& date) {
  Image bare = stripped(in);
  if (!bare) return nullptr;
  vips_image_set_string(bare.get(), "exif-ifd2-DateTimeOriginal", date.c_str());
  return bare;
}

// Copies of a real photo as the web, messengers and editors pass them on,
// every one without metadata: the photo at its own size and at a phone
// camera's portrait size, re-saved by a web pipeline (2048 pixels, quality
// 82) and a messenger (1280 pixels, quality 65), framed (three frame styles,
// so different photos share one frame), watermarked, grey, sepia,
// straightened by 3 degrees, turned a quarter and cropped to its middle 80 %.
// Every fourth source also a burst of four frames that kept only their
// capture times. All are photos, none a screenshot; copies share the source.
void makePhotoEdits(const fs::path& root, const fs::path& file, const std::string& kind, std::size_t index) {
  const std::string source = kind + std::to_string(index);
  const bool held = index % 4 == 3;
  Image base = flattenedSrgb(file, 4000);
  if (!base) return;
  Image bare = stripped(base.get());
  if (!bare) return;
  const fs::path folder = root / "edits";
  // Straightening and the frames' enlargement resample the picture and soften
  // it: those are not graded for blur.
  const auto put = [&](const std::string& cls, const std::string& family, const fs::path& path, auto&& make) {
    fs::create_directories(path.parent_path());
    const char blurred = cls == "edit_straightened" || cls == "edit_burst" ? '-' : '0';
    if (make(path)) flagLabel(root, path, {cls, family, blurred, '0', held});
  };
  const std::string name = source + ".jpg";
  const auto jpeg = [](Image image, int quality) {
    return [image = std::shared_ptr<VipsImage>(image.release(), Unref()), quality](const fs::path& f) {
      return image && saveStrippedJpeg(image.get(), f, quality);
    };
  };
  const auto copy = [&](const char* cls, Image image, int quality) {
    put(std::string("edit_") + cls, source, folder / cls / name, jpeg(std::move(image), quality));
  };
  copy("stripped", stripped(bare.get()), 90);
  {
    const int w = vips_image_get_width(bare.get()), h = vips_image_get_height(bare.get());
    Image upright = w > h ? rotated90(bare.get()) : stripped(bare.get());
    // 2056 x 3088 and 3024 x 4032, the portrait sizes of phone cameras.
    copy("camera_size", upright ? resizeTo(upright.get(), index % 2 ? 2056 : 3024, index % 2 ? 3088 : 4032) : nullptr,
         88);
  }
  copy("web", longSide(bare.get(), 2048), 82);
  copy("messenger", longSide(bare.get(), 1280), 65);
  static constexpr double kFrames[3][2] = {{0.10, 250}, {0.10, 20}, {0.03, 128}};
  const auto& frame = kFrames[index % 3];
  copy("framed", framed(bare.get(), frame[0], frame[1]), 90);
  copy("watermark", watermarked(bare.get(), index), 88);
  copy("grey", greyscale(bare.get()), 88);
  copy("sepia", sepia(bare.get()), 88);
  copy("straightened", straightened(bare.get(), index % 2 ? 3.0 : -3.0), 88);
  copy("turned", rotated90(bare.get()), 88);
  copy("crop", crop(bare.get(), 0.1, 0.1, 0.8), 88);
  if (index % 4 == 0) {
    for (int f = 0; f < 4; ++f) {
      put("edit_burst", "burst_" + source, folder / "burst" / source / ("frame" + std::to_string(f) + ".jpg"),
          [&](const fs::path& path) {
            // A corner of the scene, so the frames are no crop of the photo.
            Image cut = crop(base.get(), 0.006 * f, 0.004 * f, 0.5);
            Image sized = cut ? resizeTo(cut.get(), 3088, 2056) : nullptr;
            Image dated = sized ? onlyDate(sized.get(), exifDate(int(index) + 300, 18, 0, f)) : nullptr;
            return dated && saveJpeg(dated.get(), path, 88);
          });
    }
  }
}

// Artwork and graphics that are no screenshots: flat paintings, vector
// wallpapers, diagrams. Saved without metadata at their own size, some also
// rendered at a screen size, some with copies.
void makeArt(const fs::path& root, const fs::path& file, std::size_t index) {
  const std::string source = "art" + std::to_string(index);
  const bool held = index % 4 == 3;
  Image base = flattenedSrgb(file, 6000);
  if (!base) return;
  Image bare = stripped(base.get());
  if (!bare) return;
  const fs::path folder = root / "art";
  const auto put = [&](const fs::path& path, const std::string& cls, auto&& writer) {
    fs::create_directories(path.parent_path());
    if (writer(path)) flagLabel(root, path, {cls, source, '0', '0', held});
  };
  const bool png = index % 2 == 0;
  put(folder / "originals" / (source + (png ? ".png" : ".jpg")), "art",
      [&](auto& f) { return png ? savePng(bare.get(), f, 6) : saveStrippedJpeg(bare.get(), f, 92); });
  if (index % 3 == 0) {
    put(folder / "copies" / (source + ".jpg"), "art_copy",
        [&](auto& f) { return saveStrippedJpeg(bare.get(), f, 80); });
    put(folder / "copies" / (source + "_half.png"), "art_copy", [&](auto& f) {
      Image half = resizeTo(bare.get(), vips_image_get_width(bare.get()) / 2, vips_image_get_height(bare.get()) / 2);
      return half && savePng(half.get(), f, 6);
    });
  }
  if (index % 3 == 1) {
    // The picture at a screen's size, as a wallpaper is saved.
    static constexpr int kScreens[4][2] = {{1920, 1080}, {2560, 1440}, {1366, 768}, {1920, 1200}};
    const auto& size = kScreens[index / 3 % 4];
    put(folder / "screen_sized" / (source + ".png"), "art_screen_size", [&](auto& f) {
      Image sized = resizeTo(bare.get(), size[0], size[1]);
      return sized && savePng(sized.get(), f, 6);
    });
  }
}

// Screenshots: copied unchanged; every other one also re-saved (PNG at
// another compression, JPEG, WebP) in other folders.
void makeShot(const fs::path& root, const fs::path& file, std::size_t index) {
  const std::string source = "shot" + std::to_string(index);
  const bool held = index % 4 == 3;
  const fs::path folder = root / "shots";
  const fs::path original = folder / "originals" / (source + file.extension().string());
  fs::create_directories(original.parent_path());
  fs::copy_file(file, original, fs::copy_options::overwrite_existing);
  flagLabel(root, original, {"screenshot", source, '-', '1', held});
  if (index % 5 == 1) {
    // Saved under the name a system's screenshot tool gives.
    const fs::path named = folder / "named" /
                           ("Screenshot 2024-05-01 at 10." + std::to_string(10 + index % 50) + "." +
                            std::to_string(index) + file.extension().string());
    fs::create_directories(named.parent_path());
    fs::copy_file(file, named, fs::copy_options::overwrite_existing);
    flagLabel(root, named, {"screenshot_named", source, '-', '1', held});
  }
  Image loaded = take(vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  Image image = loaded ? take(vips_image_copy_memory(loaded.get())) : nullptr;
  if (!image) return;
  if (index % 3 == 0) {
    // The same program in a dark theme: its screen inverted, another screen.
    VipsImage* flat = nullptr;
    Image opaque;
    if (vips_image_hasalpha(image.get()) && vips_flatten(image.get(), &flat, nullptr) == 0) {
      opaque = take(flat);
    }
    VipsImage* inverted = nullptr;
    if (vips_invert(opaque ? opaque.get() : image.get(), &inverted, nullptr) == 0) {
      Image dark = take(inverted);
      const fs::path path = folder / "dark" / (source + "d.png");
      fs::create_directories(path.parent_path());
      if (savePng(dark.get(), path, 6)) flagLabel(root, path, {"screenshot_dark", source + "d", '-', '1', held});
    }
  }
  if (index % 2 != 0) return;
  const auto put = [&](const fs::path& path, auto&& writer) {
    fs::create_directories(path.parent_path());
    if (writer(path)) flagLabel(root, path, {"screenshot_copy", source, '-', '1', held});
  };
  put(folder / "resaved" / (source + ".png"), [&](auto& f) { return savePng(image.get(), f, 9); });
  switch (index / 2 % 3) {
    case 0:
      put(folder / "jpeg" / (source + ".jpg"), [&](auto& f) { return saveStrippedJpeg(image.get(), f, 90); });
      break;
    case 1:
      put(folder / "jpeg" / (source + ".jpg"), [&](auto& f) { return saveStrippedJpeg(image.get(), f, 75); });
      break;
    default:
      put(folder / "webp" / (source + ".webp"),
          [&](auto& f) { return vips_webpsave(image.get(), f.c_str(), "Q", 85, nullptr) == 0; });
      break;
  }
}

// Files copied unchanged with a fixed label: real blurred and sharp photos,
// graphics that are no screenshots.
void copyLabelled(const fs::path& root, const fs::path& file, const std::string& kind, std::size_t index) {
  const std::string source = kind + std::to_string(index);
  const fs::path target = root / kind / (source + file.extension().string());
  fs::create_directories(target.parent_path());
  fs::copy_file(file, target, fs::copy_options::overwrite_existing);
  const char blurred = kind == "real_blurred" ? '1' : kind == "real_sharp" ? '0' : '-';
  flagLabel(root, target, {kind, source, blurred, '0', index % 4 == 3});
}

// <kind>:<file> arguments, kinds sharp, soft, art, shot, real_blurred,
// real_sharp and graphic. Writes <output>/flags and <output>/flags/labels.tsv:
// path, class, source, blurred (1, 0 or - for not graded), screenshot (1 or
// 0), tune or held (a quarter of the sources, kept out of tuning).
void makeFlags(const fs::path& out, const std::vector<std::string>& entries) {
  const fs::path root = out / "flags";
  fs::remove_all(root);
  fs::create_directories(root);
  flagLabels.open(root / "labels.tsv");
  std::map<std::string, std::vector<fs::path>> byKind;
  for (const std::string& entry : entries) {
    const auto colon = entry.find(':');
    if (colon == std::string::npos) continue;
    byKind[entry.substr(0, colon)].push_back(entry.substr(colon + 1));
  }
  std::vector<std::function<void()>> work;
  for (const auto& [kind, files] : byKind) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const fs::path file = files[i];
      if (kind == "sharp" || kind == "soft") {
        work.push_back([&root, file, kind, i] { makeBlurSource(root, file, kind, i); });
        work.push_back([&root, file, kind, i] { makePhotoEdits(root, file, kind, i); });
      } else if (kind == "art") {
        work.push_back([&root, file, i] { makeArt(root, file, i); });
      } else if (kind == "shot") {
        work.push_back([&root, file, i] { makeShot(root, file, i); });
      } else {
        work.push_back([&root, file, kind, i] { copyLabelled(root, file, kind, i); });
      }
    }
  }
  zandel::engine::parallelFor(work.size(), [&](std::size_t i) { work[i](); });
}

}  // namespace

// A random scene of shapes over a gradient, with noise, chosen by `index`.
void writeScene(const fs::path& file, std::size_t index, int width, int height) {
  std::uint64_t state = index * 6364136223846793005ull + 1442695040888963407ull;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 40) / double(1 << 24);
  };
  const double scale = width / 160.0;
  std::vector<double> canvas(static_cast<std::size_t>(width) * height * 3);
  const double top[3] = {next() * 255, next() * 255, next() * 255};
  const double bottom[3] = {next() * 255, next() * 255, next() * 255};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) canvas[(y * width + x) * 3 + c] = top[c] + (bottom[c] - top[c]) * y / height;
    }
  }
  const int shapes = 6 + static_cast<int>(next() * 10);
  for (int s = 0; s < shapes; ++s) {
    const double cx = next() * width, cy = next() * height, r = (6 + next() * 30) * scale;
    const double colour[3] = {next() * 255, next() * 255, next() * 255};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
        for (int c = 0; c < 3; ++c) canvas[(y * width + x) * 3 + c] = colour[c];
      }
    }
  }
  std::vector<unsigned char> pixels(canvas.size());
  for (std::size_t i = 0; i < canvas.size(); ++i) {
    pixels[i] = static_cast<unsigned char>(std::clamp(canvas[i] + 10 * (next() - 0.5), 0.0, 255.0));
  }
  Image image = take(vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR));
  if (image) saveJpeg(image.get(), file, 85);
}

// Small unrelated photos in folders of 1,000, for memory and rescan speed at
// library scale: each a random scene, 160 x 120.
void makeMany(const fs::path& out, std::size_t count) {
  zandel::engine::parallelFor(count, [&](std::size_t index) {
    const fs::path file =
        out / "many" / ("folder" + std::to_string(index / 1000)) / ("IMG_" + std::to_string(index) + ".jpg");
    fs::create_directories(file.parent_path());
    writeScene(file, index, 160, 120);
  });
}

// The library of the session benchmark: `count` photos of 640 x 480 in
// folders of 1,000, of which a tenth are exact copies (in folders of their
// own) of as many others, the rest unrelated scenes.
void makeSession(const fs::path& out, std::size_t count) {
  const fs::path folder = out / "session" / std::to_string(count);
  fs::remove_all(folder);
  const std::size_t copies = count / 10;
  const std::size_t distinct = count - copies;
  const auto original = [&](std::size_t index) {
    return folder / ("folder" + std::to_string(index / 1000)) / ("IMG_" + std::to_string(index) + ".jpg");
  };
  zandel::engine::parallelFor(distinct, [&](std::size_t index) {
    fs::create_directories(original(index).parent_path());
    writeScene(original(index), 100'000 + index, 640, 480);
  });
  for (std::size_t index = 0; index < copies; ++index) {
    const fs::path copy =
        folder / "copies" / ("folder" + std::to_string(index / 1000)) / ("IMG_" + std::to_string(index) + ".jpg");
    fs::create_directories(copy.parent_path());
    fs::copy_file(original(index), copy);
  }
}

// Near-identical photos: one small picture saved once, then written `count`
// times with different bytes after its end-of-image marker (pixel-identical
// files of different content), in folders of 1,000.
void makeNear(const fs::path& out, std::size_t count) {
  constexpr int kWidth = 160, kHeight = 120;
  std::vector<unsigned char> pixels(kWidth * kHeight * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
  Image image = take(vips_image_new_from_memory(pixels.data(), pixels.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR));
  void* buffer = nullptr;
  std::size_t length = 0;
  if (!image || vips_jpegsave_buffer(image.get(), &buffer, &length, "Q", 85, nullptr) != 0) return;
  const std::string jpeg(static_cast<const char*>(buffer), length);
  g_free(buffer);
  const fs::path folder = out / "near" / std::to_string(count);
  zandel::engine::parallelFor(count, [&](std::size_t index) {
    const fs::path file =
        folder / ("folder" + std::to_string(index / 1000)) / ("IMG_" + std::to_string(index) + ".jpg");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << jpeg << "trailer " << index;
  });
}

// Broken photos: small ".jpg" files that start like a JPEG and hold noise,
// 200 to 400 bytes, in folders of 1,000.
void makeBroken(const fs::path& out, std::size_t count) {
  zandel::engine::parallelFor(count, [&](std::size_t index) {
    const fs::path file = out / "broken" / std::to_string(count) / ("folder" + std::to_string(index / 1000)) /
                          ("IMG_" + std::to_string(index) + ".jpg");
    fs::create_directories(file.parent_path());
    std::uint64_t state = index * 6364136223846793005ull + 1;
    std::string bytes = "\xFF\xD8\xFF\xE0";
    const std::size_t size = 200 + index % 201;
    while (bytes.size() < size) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      bytes.push_back(static_cast<char>(state >> 56));
    }
    std::ofstream(file, std::ios::binary) << bytes;
  });
}

// The distinct 12-megapixel photos of <output>/speed at 1x, 2x and 4x, as
// hard links: the 4x set holds them all.
void makeScale(const fs::path& out) {
  std::vector<fs::path> speed;
  for (const auto& entry : fs::directory_iterator(out / "speed")) speed.push_back(entry.path());
  std::sort(speed.begin(), speed.end());
  for (const std::size_t factor : {1, 2, 4}) {
    const fs::path folder = out / "scale" / (std::to_string(factor) + "x");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::size_t count = speed.size() * factor / 4;
    for (std::size_t i = 0; i < count; ++i) fs::create_hard_link(speed[i], folder / speed[i].filename());
  }
}

bool saveProgressive(VipsImage* image, const fs::path& file, int quality) {
  // libvips subsamples the colour (4:2:0) below quality 90 and keeps it whole (4:4:4) from 90 on.
  return vips_jpegsave(image, file.c_str(), "Q", quality, "interlace", TRUE, nullptr) == 0;
}

// The distinct 12-megapixel photos of <output>/speed, sorted.
std::vector<fs::path> speedPhotos(const fs::path& out) {
  std::vector<fs::path> speed;
  for (const auto& entry : fs::directory_iterator(out / "speed")) speed.push_back(entry.path());
  std::sort(speed.begin(), speed.end());
  return speed;
}

// The speed photo `index` (wrapping round) at width x height.
Image speedAt(const std::vector<fs::path>& speed, std::size_t index, int width, int height) {
  Image loaded = take(vips_image_new_from_file(speed[index % speed.size()].c_str(), nullptr));
  return loaded ? resizeTo(loaded.get(), width, height) : nullptr;
}

// Progressive JPEGs, each a distinct picture: 2, 5, 8 and 12 megapixels in
// turn, every third with whole colour (4:4:4), the others subsampled.
void makeProgressive(const fs::path& out, std::size_t count) {
  const auto speed = speedPhotos(out);
  constexpr int kSizes[4][2] = {{1632, 1224}, {2592, 1944}, {3264, 2448}, {4000, 3000}};
  const fs::path folder = out / "progressive" / std::to_string(count);
  fs::remove_all(folder);
  fs::create_directories(folder);
  zandel::engine::parallelFor(count, [&](std::size_t index) {
    const auto& size = kSizes[index % 4];
    Image image = speedAt(speed, index, size[0], size[1]);
    const fs::path file = folder / ("IMG_" + std::to_string(index) + ".jpg");
    if (!image || !saveProgressive(image.get(), file, index % 3 == 0 ? 92 : 85)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
    }
  });
}

// Large photos: 27 and 48 megapixels in turn, baseline and progressive in
// turn (every size meets both), subsampled colour.
void makeLarge(const fs::path& out, std::size_t count) {
  const auto speed = speedPhotos(out);
  const fs::path folder = out / "large" / std::to_string(count);
  fs::remove_all(folder);
  fs::create_directories(folder);
  zandel::engine::parallelFor(
      count,
      [&](std::size_t index) {
        const bool big = index % 2 == 0;
        Image image = speedAt(speed, index, big ? 8000 : 6000, big ? 6000 : 4500);
        const fs::path file = folder / ("IMG_" + std::to_string(index) + ".jpg");
        const bool progressive = index / 2 % 2 == 0;
        const bool saved =
            image && (progressive ? saveProgressive(image.get(), file, 88) : saveJpeg(image.get(), file, 88));
        if (!saved) std::fprintf(stderr, "cannot write %s\n", file.c_str());
      },
      4);
}

// A library of 228 distinct photos in every format the scan reads, the way a
// person's folder mixes them: 184 baseline 12-megapixel JPEGs, 17 progressive
// JPEGs of 12 and 27 megapixels, 6 HEIC, 6 PNG (2 interlaced), 5 TIFF
// (uncompressed strips, LZW, tiles), 5 WebP and the RAW photos given (linked),
// 5 BMP in place of RAW photos not given.
void makeMixed(const fs::path& out, const std::vector<fs::path>& raws) {
  const auto speed = speedPhotos(out);
  const fs::path folder = out / "mixed";
  fs::remove_all(folder);
  fs::create_directories(folder);
  struct Item {
    std::string kind;
    int variant;
  };
  std::vector<Item> items;
  for (int i = 0; i < 184; ++i) items.push_back({"jpeg", i});
  for (int i = 0; i < 17; ++i) items.push_back({"progressive", i});
  for (int i = 0; i < 6; ++i) items.push_back({"heic", i});
  for (int i = 0; i < 6; ++i) items.push_back({"png", i});
  for (int i = 0; i < 5; ++i) items.push_back({"tiff", i});
  for (int i = 0; i < 5; ++i) items.push_back({"webp", i});
  for (int i = 0; i < 5; ++i) items.push_back({i < static_cast<int>(raws.size()) ? "raw" : "bmp", i});
  zandel::engine::parallelFor(items.size(), [&](std::size_t index) {
    const auto& [kind, variant] = items[index];
    const fs::path stem = folder / (kind + "_" + std::to_string(variant));
    bool saved = false;
    if (kind == "jpeg") {
      fs::path file = stem;
      file += ".jpg";
      std::error_code ec;
      fs::create_hard_link(speed[index % speed.size()], file, ec);
      saved = !ec;
    } else if (kind == "progressive") {
      const bool big = variant % 2 == 1;
      Image image = speedAt(speed, index, big ? 6000 : 4000, big ? 4500 : 3000);
      saved = image && saveProgressive(image.get(), fs::path(stem) += ".jpg", big ? 85 : 92);
    } else if (kind == "heic") {
      Image image = speedAt(speed, index, 4032, 3024);
      saved = image && save(image.get(), fs::path(stem) += ".heic");
    } else if (kind == "png") {
      Image image = speedAt(speed, index, 2560, 1920);
      saved = image &&
              vips_pngsave(image.get(), (fs::path(stem) += ".png").c_str(), "interlace", variant < 2, nullptr) == 0;
    } else if (kind == "tiff") {
      Image image = speedAt(speed, index, 3000, 2250);
      const auto compression = variant < 2 ? VIPS_FOREIGN_TIFF_COMPRESSION_NONE : VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
      saved = image && vips_tiffsave(image.get(), (fs::path(stem) += ".tif").c_str(), "compression", compression,
                                     "tile", variant == 4, nullptr) == 0;
    } else if (kind == "webp") {
      Image image = speedAt(speed, index, 3000, 2250);
      saved = image && save(image.get(), fs::path(stem) += ".webp");
    } else if (kind == "raw") {
      std::error_code ec;
      fs::create_hard_link(raws[variant], fs::path(stem) += raws[variant].extension(), ec);
      if (ec) fs::copy_file(raws[variant], fs::path(stem) += raws[variant].extension(), ec);
      saved = !ec;
    } else {
      Image image = speedAt(speed, index, 2000, 1500);
      saved = image && save(image.get(), fs::path(stem) += ".bmp");
    }
    if (!saved) std::fprintf(stderr, "cannot write %s (%s)\n", stem.c_str(), kind.c_str());
  });
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <output> <screenshot folder|-> <photo>...\n", argv[0]);
    return 2;
  }
  if (VIPS_INIT(argv[0]) != 0) return 1;
  vips_concurrency_set(1);
  vips_cache_set_max(0);
  const fs::path out = argv[1];
  fs::create_directories(out);
  if (const char* many = std::getenv("ZANDEL_CORPUS_MANY")) {
    makeMany(out, std::stoul(many));
    return 0;
  }
  if (const char* session = std::getenv("ZANDEL_CORPUS_SESSION")) {
    makeSession(out, std::stoul(session));
    return 0;
  }
  if (const char* near = std::getenv("ZANDEL_CORPUS_NEAR")) {
    makeNear(out, std::stoul(near));
    return 0;
  }
  if (const char* broken = std::getenv("ZANDEL_CORPUS_BROKEN")) {
    makeBroken(out, std::stoul(broken));
    return 0;
  }
  if (std::getenv("ZANDEL_CORPUS_SCALE") != nullptr) {
    makeScale(out);
    return 0;
  }
  if (const char* progressive = std::getenv("ZANDEL_CORPUS_PROGRESSIVE")) {
    makeProgressive(out, std::stoul(progressive));
    return 0;
  }
  if (const char* large = std::getenv("ZANDEL_CORPUS_LARGE")) {
    makeLarge(out, std::stoul(large));
    return 0;
  }
  if (std::getenv("ZANDEL_CORPUS_MIXED") != nullptr) {
    std::vector<fs::path> raws;
    for (int i = 3; i < argc; ++i) {
      if (std::string(argv[i]) != "-") raws.emplace_back(argv[i]);
    }
    makeMixed(out, raws);
    return 0;
  }
  if (std::getenv("ZANDEL_CORPUS_FLAGS") != nullptr) {
    makeFlags(out, std::vector<std::string>(argv + 3, argv + argc));
    return 0;
  }
  labels.open(out / "labels.tsv");
  std::vector<fs::path> photos(argv + 3, argv + argc);
  zandel::engine::parallelFor(photos.size(), [&](std::size_t i) { makeSource(out, photos[i], i); });
  if (std::string(argv[2]) != "-") {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(argv[2])) {
      if (entry.path().extension() != ".png" || count >= 200) continue;
      const auto target = out / "labelled" / "screenshots" / ("shot" + std::to_string(count++) + ".png");
      fs::create_directories(target.parent_path());
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
      label(out, target, "screenshot", "shot");
    }
  }
  return 0;
}
