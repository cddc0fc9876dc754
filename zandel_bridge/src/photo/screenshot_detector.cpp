#include "photo/screenshot_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace zandel::engine {

namespace {

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return lower;
}

bool containsAny(const std::string& text, const auto& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

// Whether one of the words stands in the text on its own (not inside a
// longer word: "grim" is no part of "grimace").
bool containsWord(const std::string& text, const auto& words) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  for (std::string_view word : words) {
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      const bool before = at == 0 || !letter(text[at - 1]);
      const bool after = at + word.size() >= text.size() || !letter(text[at + word.size()]);
      if (before && after) return true;
    }
  }
  return false;
}

// File-name words of the screenshot tools of common systems and languages.
constexpr std::array<std::string_view, 12> kScreenshotNames{
    "screenshot",
    "screen shot",
    "screen_shot",
    "bildschirmfoto",
    "capture d\xE2\x80\x99\xC3\xA9"
    "cran",
    "capture d'\xC3\xA9"
    "cran",
    "schermafbeelding",
    "schermata",
    "captura de pantalla",
    "\xE5\xB1\x8F\xE5\xB9\x95\xE6\x88\xAA\xE5\x9B\xBE",
    "\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\xBC\xE3\x83\xB3\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x88",
    "\xD1\x81\xD0\xBA\xD1\x80\xD0\xB8\xD0\xBD\xD1\x88\xD0\xBE\xD1\x82"};

// Screen-capture programs, and the words systems mark their captures with.
constexpr std::array<std::string_view, 26> kCaptureTools{
    "screenshot",    "screen shot", "screencapture", "screen capture", "screengrab",    "snipping",
    "snip & sketch", "spectacle",   "ksnip",         "flameshot",      "greenshot",     "sharex",
    "shutter",       "scrot",       "grim",          "maim",           "screenshooter", "lightshot",
    "snagit",        "cleanshot",   "monosnap",      "gyazo",          "skitch",        "nimbus capture",
    "xwd",           "screen grab"};

// Programs that paint, draw, render or edit pictures.
constexpr std::array<std::string_view, 24> kEditors{
    "gimp",        "photoshop",   "illustrator", "krita",   "inkscape", "affinity",  "procreate", "paint.net",
    "corel",       "clip studio", "artrage",     "mypaint", "blender",  "darktable", "lightroom", "capture one",
    "rawtherapee", "digikam",     "pixelmator",  "luminar", "snapseed", "adobe",     "paintshop", "sketchbook"};

// Logical desktop and laptop sizes; their 1.5x and 2x renderings are
// screens too (scaled desktops, high-density laptops).
constexpr std::array<std::pair<int, int>, 38> kDesktops{{
    {640, 480},   {800, 600},   {1024, 600},  {1024, 768},  {1152, 864},  {1280, 720},  {1280, 768},  {1280, 800},
    {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},  {1400, 1050}, {1440, 900},  {1440, 960},  {1470, 956},
    {1504, 1000}, {1512, 982},  {1536, 864},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1728, 1117}, {1920, 1080},
    {1920, 1200}, {2048, 1152}, {2560, 1080}, {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 1600}, {5120, 1440},
    {1368, 912},  {1128, 752},  {1280, 832},  {1352, 878},  {1500, 1000}, {1824, 1216},
}};

// Physical sizes of phones and tablets, and of high-density laptops that are
// no plain multiple of the sizes above.
constexpr std::array<std::pair<int, int>, 47> kDevices{{
    {640, 1136},  {750, 1334},  {828, 1792},  {1080, 1920}, {1125, 2436}, {1170, 2532}, {1179, 2556}, {1242, 2208},
    {1242, 2688}, {1284, 2778}, {1290, 2796}, {1206, 2622}, {1320, 2868}, {720, 1280},  {720, 1520},  {720, 1600},
    {1080, 2220}, {1080, 2280}, {1080, 2340}, {1080, 2400}, {1080, 2412}, {1440, 2560}, {1440, 2960}, {1440, 3040},
    {1440, 3088}, {1440, 3120}, {1440, 3200}, {1536, 2048}, {1620, 2160}, {1640, 2360}, {1668, 2224}, {1668, 2388},
    {2048, 2732}, {1488, 2266}, {800, 1280},  {1200, 1920}, {1600, 2560}, {1752, 2800}, {1840, 2800}, {2736, 1824},
    {2880, 1920}, {2256, 1504}, {3000, 2000}, {2496, 1664}, {2160, 1440}, {3240, 2160}, {2400, 1600},
}};

// Weights of the evidence (log-odds), fitted by logistic regression on the
// tuning part of the benchmark's labelled flags set (bench/README.md), which
// holds real photos without camera metadata, framed, toned and watermarked.
struct Weights {
  double bias = -5.96;
  double flatShare = 4.97;      // exactly equal neighbours
  double colourVariety = 1.82;  // log10 of distinct colours per pixel
  double edgeShare = 2.98;      // sharp steps among unequal neighbours
  double lines = 1.67;          // log(1 + long straight edges)
  double text = 11.19;          // square root of the text-like cells
  double textOnFlat = 7.91;     // the same, times the flat share
  double panel = 4.61;          // a task or status bar along an edge
  double screenSize = 3.46;     // a screen's pixel size
  double lossless = 1.29;       // PNG, BMP or TIFF
  double imageEditor = -0.05;   // made by a painting or editing program
  double grain = -2.17;         // the grain of a sensor and of natural texture
  double cameraSize = -1.07;    // a camera frame's shape, no screen's size
};
constexpr Weights kWeights;

// How far below the line (log-odds) a file's cue still tips a picture over.
constexpr double kFileCueReach = 3.0;

}  // namespace

SoftwareKind softwareKindOf(std::string_view text) {
  const std::string lower = lowerAscii(text);
  if (containsWord(lower, kCaptureTools)) return SoftwareKind::screenshotTool;
  if (containsWord(lower, kEditors)) return SoftwareKind::imageEditor;
  return SoftwareKind::unknown;
}

bool isScreenSize(std::int64_t width, std::int64_t height) {
  const auto matches = [&](std::int64_t w, std::int64_t h) {
    return (width == w && height == h) || (width == h && height == w);
  };
  for (const auto& [w, h] : kDesktops) {
    if (matches(w, h) || matches(2 * w, 2 * h)) return true;
    if (w % 2 == 0 && h % 2 == 0 && matches(w * 3 / 2, h * 3 / 2)) return true;
  }
  return std::any_of(kDevices.begin(), kDevices.end(),
                     [&](const auto& size) { return matches(size.first, size.second); });
}

bool isCameraSize(std::int64_t width, std::int64_t height) {
  const std::int64_t longSide = std::max(width, height);
  const std::int64_t shortSide = std::min(width, height);
  if (shortSide < 960 || isScreenSize(width, height)) return false;
  const double ratio = static_cast<double>(longSide) / static_cast<double>(shortSide);
  return std::abs(ratio - 4.0 / 3.0) < 0.01 || std::abs(ratio - 1.5) < 0.01;
}

double screenshotEvidence(const PhotoFeatures& features, FileType type, std::string_view fileName) {
  constexpr double kSettled = kSettledEvidence;
  // Camera metadata first: no screen-capture tool writes a camera's make,
  // while a photo may well be named anything.
  if (features.hasCameraMetadata) return -kSettled;
  if (containsAny(lowerAscii(fileName), kScreenshotNames)) return kSettled;
  if (features.software == SoftwareKind::screenshotTool) return kSettled;
  if (std::max(features.pixelWidth, features.pixelHeight) < 160) return -kSettled;
  const Weights& w = kWeights;
  const double text = std::sqrt(std::max(0.0, features.textShare));
  double evidence = w.bias;
  evidence += w.flatShare * features.flatShare;
  evidence += w.colourVariety * std::log10(features.colourVariety + 1e-3);
  evidence += w.edgeShare * features.edgeShare;
  evidence += w.lines * std::log1p(std::max(0.0, features.lineShare));
  evidence += w.text * text + w.textOnFlat * text * features.flatShare;
  if (features.panelShare > 0) evidence += w.panel;
  if (features.software == SoftwareKind::imageEditor) evidence += w.imageEditor;
  evidence += w.grain * features.grainShare;
  if (isCameraSize(features.pixelWidth, features.pixelHeight)) evidence += w.cameraSize;
  // What the file is rather than what it shows: a screen's size, a lossless
  // format. Such a cue only tips a picture that is a screenshot near enough
  // without it; a photo is never flipped by one of them.
  double strongestFileCue = 0;
  if (isScreenSize(features.pixelWidth, features.pixelHeight)) {
    evidence += w.screenSize;
    strongestFileCue = std::max(strongestFileCue, w.screenSize);
  }
  if (type == FileType::png || type == FileType::bmp || type == FileType::tiff) {
    evidence += w.lossless;
    strongestFileCue = std::max(strongestFileCue, w.lossless);
  }
  if (evidence > 0 && evidence - strongestFileCue <= -kFileCueReach) return evidence - strongestFileCue;
  return evidence;
}

}  // namespace zandel::engine
