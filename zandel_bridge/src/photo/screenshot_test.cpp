/*
 * Decides whether a picture is a screenshot, first by its file name and then by measured features.
 * The name is lowered and searched for known words, and a hit settles the verdict even when camera
 * metadata is present. Otherwise camera metadata or a small size rejects the picture, and the
 * three measures must all pass their thresholds.
 */
#include "photo/screenshot_test.h"

#include <algorithm>
#include <array>
#include <string>

namespace zandel::engine {

namespace {

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  // Bytes outside A to Z pass unchanged, so UTF-8 sequences in a name still match the listed
  // words.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return lower;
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

constexpr double kMinFlatShare = 0.55;
constexpr double kMaxColourVariety = 0.02;
constexpr double kMinEdgeShare = 0.12;
constexpr std::int64_t kMinSide = 160;

}  // namespace

bool looksLikeScreenshot(const PhotoFeatures& features, std::string_view fileName) {
  const std::string name = lowerAscii(fileName);
  for (const std::string_view word : kScreenshotNames) {
    if (name.find(word) != std::string::npos) return true;
  }
  if (features.hasCameraMetadata) return false;
  // The longer side counts: 200x100 goes on to the measures, 150x100 does not.
  if (std::max(features.pixelWidth, features.pixelHeight) < kMinSide) return false;
  return features.flatShare >= kMinFlatShare && features.colourVariety <= kMaxColourVariety &&
         features.edgeShare >= kMinEdgeShare;
}

}  // namespace zandel::engine
