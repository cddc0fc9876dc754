#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "photo/photo_decoder.h"
#include "photo/photo_features.h"

namespace zandel::engine {
namespace {

std::filesystem::path fixtures() {
  const char* folder = std::getenv("ZANDEL_PHOTO_FIXTURES");
  return folder == nullptr ? std::filesystem::path() : std::filesystem::path(folder);
}

#define REQUIRE_FIXTURES() \
  if (fixtures().empty() || !std::filesystem::exists(fixtures())) GTEST_SKIP() << "no photo fixtures"

TEST(PhotoDecoderTest, DecodesEachFormatUprightWithItsCaptureTime) {
  REQUIRE_FIXTURES();
  struct Case {
    const char* path;
    bool taken;  // has a capture time
  };
  const Case cases[] = {
      {"jpeg/mate-backgrounds/abstract/Elephants_3840x2160.jpg", true},
      {"heic/src-exiv2/Stonehenge.heic", true},
      {"raw/src-exiv2/Canon-R6-pruned.CR3", false},
      {"raw/src-libimage-exiftool-perl/FujiFilm.raf", true},
  };
  for (const auto& c : cases) {
    const auto path = fixtures() / c.path;
    const DecodedPhoto photo = decodePhoto(path, *fileTypeOf(path));
    ASSERT_EQ(photo.status, DecodeStatus::ok) << c.path << ": " << photo.message;
    EXPECT_LE(std::max(photo.image.width, photo.image.height), kWorkingSize) << c.path;
    EXPECT_EQ(photo.image.pixels.size(), static_cast<std::size_t>(photo.image.width) * photo.image.height * 3);
    EXPECT_EQ(photo.takenAt.has_value(), c.taken) << c.path;
  }
  // A phone photo stored sideways comes out upright (portrait).
  const auto rotated = decodePhoto(fixtures() / "heic/src-exiv2/2021-02-13-1929.heic", FileType::heic);
  ASSERT_EQ(rotated.status, DecodeStatus::ok);
  EXPECT_GT(rotated.image.height, rotated.image.width);
  EXPECT_GT(rotated.pixelHeight, rotated.pixelWidth);
}

// Every deliberately malformed fixture (fuzzer finds, truncated and invalid
// files of every format) decodes or fails with a reason; no measure is NaN.
TEST(PhotoDecoderTest, MalformedFixturesDecodeOrFailCleanly) {
  REQUIRE_FIXTURES();
  const std::regex malformed("poc|fuzz|bad|issue|fail|crash|invalid|corrupt|trunc|broken", std::regex::icase);
  std::size_t decoded = 0;
  std::size_t failed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtures())) {
    if (!entry.is_regular_file() || !std::regex_search(entry.path().string(), malformed)) continue;
    const auto type = fileTypeOf(entry.path());
    if (!type) continue;
    const DecodedPhoto photo = decodePhoto(entry.path(), *type);
    if (photo.status != DecodeStatus::ok) {
      ++failed;
      if (photo.status == DecodeStatus::failed) {
        EXPECT_FALSE(photo.message.empty()) << entry.path();
      }
      continue;
    }
    ++decoded;
    const PhotoFeatures features = measurePhoto(photo);
    EXPECT_TRUE(std::isfinite(features.blurVariance)) << entry.path();
    const std::string blob = features.serialize();
    const auto again = PhotoFeatures::deserialize(blob.data(), blob.size());
    ASSERT_TRUE(again) << entry.path();
    EXPECT_EQ(again->perceptualHash, features.perceptualHash);
    EXPECT_EQ(again->greyRanks, features.greyRanks);
  }
  EXPECT_GT(failed, 40u);
  EXPECT_GT(decoded, 5u);
}

TEST(PhotoDecoderTest, RawPreviewBytesAreAJpegOrAReason) {
  REQUIRE_FIXTURES();
  const Bytes jpeg = rawPreviewJpeg(fixtures() / "raw/src-libimage-exiftool-perl/FujiFilm.raf");
  ASSERT_GT(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_THROW(rawPreviewJpeg(fixtures() / "raw/src-exiv2/issue_1097_poc.crw"), DeclaredError);
  EXPECT_THROW(rawPreviewJpeg(fixtures() / "no-such-file.nef"), DeclaredError);
}

TEST(PhotoFeaturesTest, LaplacianVarianceMatchesTheDefinition) {
  // A checkerboard of 0 and 255: every inner Laplacian is +-1020.
  const int w = 6, h = 5;
  std::vector<float> grey(w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) grey[y * w + x] = ((x + y) % 2) * 255.0f;
  }
  std::vector<double> values;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      values.push_back(grey[y * w + x - 1] + grey[y * w + x + 1] + grey[(y - 1) * w + x] + grey[(y + 1) * w + x] -
                       4.0 * grey[y * w + x]);
    }
  }
  double mean = 0;
  for (double v : values) mean += v / values.size();
  double variance = 0;
  for (double v : values) variance += (v - mean) * (v - mean) / values.size();
  EXPECT_NEAR(laplacianVariance(grey, w, h), variance, 1e-6);
  EXPECT_EQ(laplacianVariance(std::vector<float>(9, 7.0f), 3, 3), 0.0);
}

TEST(PhotoFeaturesTest, CachedFeaturesOfAnotherVersionAreMeasuredAgain) {
  PhotoFeatures features;
  std::string blob = features.serialize();
  blob[0] = static_cast<char>(kFeatureVersion + 1);
  EXPECT_FALSE(PhotoFeatures::deserialize(blob.data(), blob.size()));
  EXPECT_FALSE(PhotoFeatures::deserialize(blob.data(), blob.size() - 1));
  EXPECT_FALSE(PhotoFeatures::deserialize(nullptr, 0));
}

}  // namespace
}  // namespace zandel::engine
