/*
 * Runs real and synthetic photos through decodePhoto and checks what comes back: status, upright
 * dimensions, pixel buffer size and capture time. Decoded photos then go on to measurePhoto, whose
 * features are compared or sent through a serialize and deserialize round trip. Tests that read
 * the fixture folder skip when it is absent, while the others build their own files or pixel
 * arrays. The closing tests check the image operations and feature code against small values
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dispatch/reply.h"
#include "grouping/similarity.h"
#include "photo/photo_decoder.h"
#include "photo/photo_features.h"
#include "photo/rgb_image_ops.h"
#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel::engine {
namespace {

// getenv returns null for an unset variable, and a path must not be built from a null pointer, so
// that case becomes an empty path.
std::filesystem::path fixtures() {
  const char* folder = std::getenv("ZANDEL_PHOTO_FIXTURES");
  return folder == nullptr ? std::filesystem::path() : std::filesystem::path(folder);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on.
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
    // The result of fileTypeOf is dereferenced directly, so each path added to the table must have
    // a type it recognises.
    const DecodedPhoto photo = decodePhoto(path, *fileTypeOf(path));
    ASSERT_EQ(photo.status, DecodeStatus::ok) << c.path << ": " << photo.message;
    EXPECT_LE(std::max(photo.image.width, photo.image.height), kWorkingSize) << c.path;
    // Pixels are three bytes each with no padding between rows. The cast widens the width first,
    // so the whole product is computed as size_t rather than int.
    EXPECT_EQ(photo.image.pixels.size(), static_cast<std::size_t>(photo.image.width) * photo.image.height * 3);
    EXPECT_EQ(photo.takenAt.has_value(), c.taken) << c.path;
  }
  // A JPEG stored sideways comes out like its upright reference.
  const auto sideways = decodePhoto(fixtures() / "jpeg/gdk-pixbuf-tests/bug725582-testrotate.jpg", FileType::jpeg);
  const auto upright = decodePhoto(fixtures() / "png/gdk-pixbuf-tests/bug725582-testrotate.png", FileType::png);
  ASSERT_EQ(sideways.status, DecodeStatus::ok);
  ASSERT_EQ(upright.status, DecodeStatus::ok);
  EXPECT_EQ(sideways.image.width, upright.image.width);
  EXPECT_EQ(sideways.image.height, upright.image.height);
  // The reference is a PNG and the other a lossy JPEG, so their pixels need not be equal; a
  // similarity close to 1 is asked for instead.
  EXPECT_GT(visualSimilarity(measurePhoto(sideways), measurePhoto(upright)), 0.95);

  // A phone photo stored sideways comes out upright (portrait).
  const auto rotated = decodePhoto(fixtures() / "heic/src-exiv2/2021-02-13-1929.heic", FileType::heic);
  ASSERT_EQ(rotated.status, DecodeStatus::ok);
  EXPECT_GT(rotated.image.height, rotated.image.width);
  // The reported original size must be turned as well, not just the scaled image.
  EXPECT_GT(rotated.pixelHeight, rotated.pixelWidth);
}

// Every deliberately malformed fixture (fuzzer finds, truncated and invalid
// files of every format) decodes or fails with a reason; no measure is NaN.
TEST(PhotoDecoderTest, MalformedFixturesDecodeOrFailCleanly) {
  REQUIRE_FIXTURES();
  // The pattern is searched for in the whole path, ignoring case, so a matching folder name brings
  // in every recognised file below it.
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
      // Other statuses than ok and failed also count as not decoded, but only failed has to carry
      // a message.
      if (photo.status == DecodeStatus::failed) {
        EXPECT_FALSE(photo.message.empty()) << entry.path();
      }
      continue;
    }
    ++decoded;
    const PhotoFeatures features = measurePhoto(photo);
    EXPECT_TRUE(std::isfinite(features.laplacianVariance)) << entry.path();
    const std::string blob = features.serialize();
    const auto again = PhotoFeatures::deserialize(blob.data(), blob.size());
    ASSERT_TRUE(again) << entry.path();
    EXPECT_EQ(again->perceptualHash, features.perceptualHash);
    EXPECT_EQ(again->greyRanks, features.greyRanks);
  }
  // These minimums keep the test from passing on nothing, for example when the pattern matches
  // hardly any file.
  EXPECT_GT(failed, 40u);
  EXPECT_GT(decoded, 5u);
}

// libvips stops the whole process on an image it would scale to nothing.
TEST(PhotoDecoderTest, AJpegTooThinForItsScaleDecodesInsteadOfStoppingTheProcess) {
  QTemporaryDir dir;
  const std::filesystem::path folder = testing::toPath(dir.path());
  // At a scale of 1/8 the 4000 columns become 500, but the 4 rows become half a row, which must
  // not be rounded down to an empty image.
  QImage strip(4000, 4, QImage::Format_RGB888);
  strip.fill(Qt::darkCyan);
  for (const bool progressive : {false, true}) {
    const auto path = folder / (progressive ? "progressive.jpg" : "baseline.jpg");
    QImageWriter writer(QString::fromStdString(path.string()), "jpg");
    writer.setProgressiveScanWrite(progressive);
    ASSERT_TRUE(writer.write(strip));
    const DecodedPhoto photo = decodePhoto(path, FileType::jpeg);
    ASSERT_EQ(photo.status, DecodeStatus::ok) << path << ": " << photo.message;
    // pixelWidth keeps the stored size, while image.width is the size after scaling to the working
    // limit.
    EXPECT_EQ(photo.pixelWidth, 4000);
    EXPECT_EQ(photo.image.width, kWorkingSize);
  }
}

TEST(PhotoDecoderTest, RawPreviewBytesAreAJpegOrAReason) {
  REQUIRE_FIXTURES();
  const Bytes jpeg = rawPreviewJpeg(fixtures() / "raw/src-libimage-exiftool-perl/FujiFilm.raf");
  // Stops the test here if the result is too short, since the next lines index its first two
  // bytes.
  ASSERT_GT(jpeg.size(), 2u);
  // FF D8 is the marker that starts a JPEG stream.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // Unlike decodePhoto, which returns a status, rawPreviewJpeg reports failure by throwing.
  EXPECT_THROW(rawPreviewJpeg(fixtures() / "raw/src-exiv2/issue_1097_poc.crw"), DeclaredError);
  EXPECT_THROW(rawPreviewJpeg(fixtures() / "no-such-file.nef"), DeclaredError);
}

// A photo replaced by a named pipe after the walk: the decoders answer at once
// instead of waiting for a writer that never comes.
TEST(PhotoDecoderTest, ANamedPipeInPlaceOfAPhotoFailsAtOnce) {
  // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
  // array and holds the real folder name afterwards.
  char pattern[] = "/tmp/zandel-fifo-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path fifo = std::filesystem::path(pattern) / "IMG_0001.jpg";
  // Opening a pipe for reading normally blocks until some process opens it for writing, and here
  // nobody does.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (FileType type : {FileType::jpeg, FileType::raw}) {
    // The decode runs on its own thread so that the wait can time out. The destructor of a future
    // from std::async waits for its task, so a blocked decoder has to be released before the
    // assertion below leaves the test.
    auto decoded = std::async(std::launch::async, [&] { return decodePhoto(fifo, type); });
    const bool answered = decoded.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!answered) {
      // Unblock the reader so the test can end.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    ASSERT_TRUE(answered) << "the decoder waits on the pipe";
    EXPECT_EQ(decoded.get().status, DecodeStatus::failed);
  }
  // Turns the expected exception into true; an exception of another type would be rethrown by
  // get().
  auto preview = std::async(std::launch::async, [&]() -> bool {
    try {
      (void)rawPreviewJpeg(fifo);
      return false;
    } catch (const DeclaredError&) {
      return true;
    }
  });
  ASSERT_EQ(preview.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the preview waits on the pipe";
  EXPECT_TRUE(preview.get());
  std::filesystem::remove_all(pattern);
}

TEST(PhotoDecoderTest, FindsAPreviewInsideAFileLibrawCannotRead) {
  // A JPEG that straddles the reader's 1 MiB window, behind junk with false
  // starts and a smaller JPEG, in a file libraw does not know.
  const auto folder = std::filesystem::temp_directory_path() / ("zandel-raw-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  testing::saveImage(testing::syntheticPhoto(3, 320, 240), folder / "preview.jpg");
  testing::saveImage(testing::syntheticPhoto(4, 80, 60), folder / "small.jpg");
  const auto bytesOf = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string junk(1 << 20, '\x5A');
  // Each false start overwrites three bytes in place, so the junk stays exactly 1 MiB long. They
  // sit at 100, 70101, 140102 and so on, 15 in all.
  for (std::size_t at = 100; at < junk.size(); at += 70'001) junk.replace(at, 3, "\xFF\xD8\xFF");
  const std::string preview = bytesOf(folder / "preview.jpg");
  // The preview starts at 1 MiB plus the size of small.jpg minus half its own size. With 2000 and
  // 12000 bytes, for instance, it would start 4000 bytes before the 1 MiB mark and end 8000 after
  // it. It straddles the mark as long as small.jpg is less than half as large as preview.jpg.
  std::string file = bytesOf(folder / "small.jpg") + junk.substr(0, junk.size() - preview.size() / 2) + preview + junk;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is decoded.
  std::ofstream(folder / "photo.nef", std::ios::binary) << file;

  const DecodedPhoto photo = decodePhoto(folder / "photo.nef", FileType::raw);
  EXPECT_EQ(photo.status, DecodeStatus::ok) << photo.message;
  // 320 x 240 shows that the larger JPEG was chosen, not the 80 x 60 one that comes first in the
  // file.
  EXPECT_EQ(photo.pixelWidth, 320);
  EXPECT_EQ(photo.pixelHeight, 240);
  EXPECT_GT(rawPreviewJpeg(folder / "photo.nef").size(), 1000u);
  std::filesystem::remove_all(folder);
}

TEST(RgbImageOpsTest, TurnsAndShrinksLikeTheDefinitions) {
  // A 3 x 2 image whose pixels carry their own coordinates.
  RgbImage image;
  image.width = 3;
  image.height = 2;
  for (int y = 0; y < 2; ++y) {
    // Red holds x and green holds y, so any pixel of a turned image tells where it came from.
    for (int x = 0; x < 3; ++x) image.pixels.insert(image.pixels.end(), {std::uint8_t(x), std::uint8_t(y), 0});
  }
  const auto at = [](const RgbImage& i, int x, int y) {
    const auto* p = i.pixels.data() + (static_cast<std::size_t>(y) * i.width + x) * 3;
    return std::make_pair(int(p[0]), int(p[1]));
  };
  // A clockwise turn moves (x, y) to (height - 1 - y, x): stored (0, 0) lands at (1, 0) and stored
  // (2, 1) at (0, 2).
  const RgbImage clockwise = applyOrientation(image, 6);  // stored turned left: turn right
  ASSERT_EQ(clockwise.width, 2);
  ASSERT_EQ(clockwise.height, 3);
  EXPECT_EQ(at(clockwise, 1, 0), std::make_pair(0, 0)) << "the stored top-left ends top-right";
  EXPECT_EQ(at(clockwise, 0, 2), std::make_pair(2, 1));
  // Orientation 3 is a half turn, so the last stored pixel, (2, 1), comes first.
  const RgbImage flipped = applyOrientation(image, 3);
  EXPECT_EQ(at(flipped, 0, 0), std::make_pair(2, 1));

  RgbImage grey;
  grey.width = 4;
  grey.height = 2;
  grey.pixels = {0, 0, 0, 100, 100, 100, 200, 200, 200, 50, 50, 50, 0, 0, 0, 100, 100, 100, 200, 200, 200, 50, 50, 50};
  // Each output pixel averages a 2 x 2 block: 0, 100, 0, 100 gives 50 and 200, 50, 200, 50 gives
  // 125. Index 3 below is the red byte of the second pixel.
  const RgbImage half = shrinkToFit(grey, 2);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(half.pixels[0], 50);
  EXPECT_EQ(half.pixels[3], 125);
}

TEST(PhotoFeaturesTest, LaplacianVarianceMatchesTheDefinition) {
  // A checkerboard of 0 and 255: every inner Laplacian is +-1020.
  const int w = 6, h = 5;
  std::vector<float> grey(w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) grey[y * w + x] = ((x + y) % 2) * 255.0f;
  }
  std::vector<double> values;
  // The border is left out because its pixels lack a neighbour. That leaves 4 x 3 = 12 values, six
  // of 1020 and six of -1020, so the mean is 0 and the variance 1020 squared, 1040400.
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
  // A flat 3 x 3 image has one inner pixel, whose Laplacian is 4 * 7 - 4 * 7 = 0.
  EXPECT_EQ(laplacianVariance(std::vector<float>(9, 7.0f), 3, 3), 0.0);
}

TEST(PhotoFeaturesTest, CachedFeaturesOfAnotherVersionAreMeasuredAgain) {
  PhotoFeatures features;
  std::string blob = features.serialize();
  // The first byte of the blob carries the feature version, so changing it alone must make the
  // blob unusable.
  blob[0] = static_cast<char>(kFeatureVersion + 1);
  EXPECT_FALSE(PhotoFeatures::deserialize(blob.data(), blob.size()));
  EXPECT_FALSE(PhotoFeatures::deserialize(blob.data(), blob.size() - 1));
  EXPECT_FALSE(PhotoFeatures::deserialize(nullptr, 0));
}

}  // namespace
}  // namespace zandel::engine
