/*
 * Reads metadata from libvips images and turns their pixels into packed RGB bytes. Metadata goes
 * through one string reader that answers empty for whatever is absent, so callers test for
 * emptiness instead of errors. The program that made the file is looked up only when neither make
 * nor model is present. The pixel conversion chains libvips operations, each result replacing the
 * one before, and fills the output only after the last check.
 */
#include "photo/vips_image.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "photo/exif_time.h"
#include "photo/screenshot_detector.h"

namespace zandel::engine {

namespace {

std::string metadataString(VipsImage* image, const char* field) {
  const char* value = nullptr;
  // Asking for the type first keeps an absent field, the usual case, from adding to libvips' error
  // text.
  if (vips_image_get_typeof(image, field) == 0) return {};
  if (vips_image_get_string(image, field, &value) != 0 || value == nullptr) return {};
  return value;
}

// libvips formats EXIF strings as "value (value, ASCII, 20 components, ...)".
std::string exifValue(VipsImage* image, const char* field) {
  // "ABC (ABC, ASCII, 4 components, 4 bytes)" becomes "ABC".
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
      // The prefix is 12 characters, so in "png-comment-0-Software" the search passes the number
      // and the key is "Software". Without a further dash, npos + 1 wraps to 0 and the key is the
      // whole name, which matches none of the words below.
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
    // The packet comes with a length and is not treated as a terminated string; the searches stop
    // after its first 256 KiB.
    const std::string_view packet(static_cast<const char*>(xmp), std::min<std::size_t>(length, 256 * 1024));
    if (packet.find(">Screenshot<") != std::string_view::npos) return SoftwareKind::screenshotTool;
    if (const auto tool = packet.find("CreatorTool"); tool != std::string_view::npos) {
      // Skips the 11 characters of "CreatorTool". The value then starts after the first quote or
      // ">", so both CreatorTool="X" and <xmp:CreatorTool>X</xmp:CreatorTool> give X.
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
    // A screenshot tool wins wherever it stands in the list; among other known kinds the last one
    // found stays.
    if (found == SoftwareKind::screenshotTool) return found;
    if (found != SoftwareKind::unknown) kind = found;
  }
  return kind;
}

}  // namespace

std::uint32_t cameraKeyOf(std::string_view make, std::string_view model) {
  // Zero is kept for "no camera", which is why a real hash of 0 is returned as 1.
  if (make.empty() && model.empty()) return 0;
  std::uint32_t hash = 2166136261u;
  const auto mix = [&](std::string_view text) {
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  };
  mix(make);
  // The separator keeps "AB" + "C" and "A" + "BC" from hashing the same bytes.
  mix("\n");
  mix(model);
  return hash == 0 ? 1 : hash;
}

void readMetadata(VipsImage* header, DecodedPhoto& photo) {
  constexpr std::array<std::pair<const char*, const char*>, 3> kTimes = {{
      {"exif-ifd2-DateTimeOriginal", "exif-ifd2-SubSecTimeOriginal"},
      {"exif-ifd2-DateTimeDigitized", "exif-ifd2-SubSecTimeDigitized"},
      {"exif-ifd0-DateTime", "exif-ifd2-SubSecTime"},
  }};
  for (const auto& [field, subseconds] : kTimes) {
    // The first date that parses wins, original before digitized before file date, and the
    // fraction comes from that date's own tag.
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

bool toRgb(VipsImage* in, RgbImage& out) {
  VipsImage* step = nullptr;
  if (vips_colourspace(in, &step, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return false;
  ImagePtr srgb(step);
  ImagePtr current = std::move(srgb);
  // Flattening must come before the cut to three bands, which would otherwise drop the alpha and
  // show the colours stored under transparent pixels.
  if (vips_image_hasalpha(current.get())) {
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    const int failed = vips_flatten(current.get(), &step, "background", white, nullptr);
    // Released before the result is checked, so the failure path frees it too.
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
  // libvips computes lazily, so damaged pixel data may first show here as null.
  std::unique_ptr<void, GFree> memory(vips_image_write_to_memory(current.get(), &size));
  if (!memory) return false;
  const int width = vips_image_get_width(current.get());
  const int height = vips_image_get_height(current.get());
  // Guarantees three bytes per pixel without padding: 4x2 must give 24.
  if (size != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return false;
  out.width = width;
  out.height = height;
  const auto* bytes = static_cast<const std::uint8_t*>(memory.get());
  out.pixels.assign(bytes, bytes + size);
  return true;
}

}  // namespace zandel::engine
