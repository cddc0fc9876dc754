/*
 * Tests the way from a photo file to a shown image in three layers: size fitting and decoding, the
 * byte-capped cache, and the loader that joins them with worker threads. A request names an
 * ImageKey; the loader answers from the cache or starts a decode, and the answer comes back to the
 * UI thread through a callback or an awaited task. The loader's counters of started and waiting
 * work let the tests tell a cached or merged answer from a new decode. Tests that need real camera
 * files are skipped or cut short when the fixtures are absent.
 */
#include "widgets/image_loader/image_loader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include "app/widgets/support/photo_fixtures.h"
#include "services/core/off_thread.h"
#include "support/await.h"
#include "widgets/image_loader/image_cache.h"
#include "widgets/image_loader/image_decode.h"

namespace zandel {
namespace {

using testing::await;
using testing::havePhotoFixtures;
using testing::photoFixture;
using testing::writeTestImage;

// Decodes on a worker and waits for the result here, since decodeImageFile asserts in debug builds
// when called on the UI thread. The path and bound are captured by value for the other thread.
DecodedImage decodeOffThread(QString path, QSize bound) {
  auto task = onWorkerThread([path, bound] { return decodeImageFile(path, bound); });
  return await(std::move(task));
}

// A zero side of the bound means no limit on that side, and two zeros keep the natural size. The
// smaller scale wins: 3000x4000 within 800x800 scales by 0.2 to 600x800. For 10000x10 within
// 320x320 the height would be 0.32, so it is held at 1 to keep the image from being empty.
TEST(FitWithinTest, KeepsTheAspectAndNeverEnlarges) {
  struct Case {
    QSize natural, bound, expected;
  };
  const Case cases[] = {
      {{4000, 3000}, {320, 0}, {320, 240}},   {{4000, 3000}, {0, 300}, {400, 300}},
      {{4000, 3000}, {800, 800}, {800, 600}}, {{3000, 4000}, {800, 800}, {600, 800}},
      {{100, 50}, {320, 0}, {100, 50}},       {{100, 50}, {0, 0}, {100, 50}},
      {{10000, 10}, {320, 320}, {320, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(fitWithin(c.natural, c.bound), c.expected) << c.natural.width();
}

TEST(ImageDecodeTest, DecodesAtTheShownSizeAndTurnsByExifOrientation) {
  QTemporaryDir dir;
  // Stored 600x400 with "turn 90 degrees": upright it is 400 wide, 600 high.
  const QString path = dir.filePath("turned.jpg");
  {
    QImageWriter writer(path, "jpeg");
    // Writes only the orientation tag; the pixels stay 600x400 in the file, so the turning is left
    // to the decoder.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QImage stored(600, 400, QImage::Format_RGB32);
    stored.fill(Qt::darkGreen);
    ASSERT_TRUE(writer.write(stored));
  }
  // The bound applies to the upright picture: 400x600 at width 200 is scaled by half to 200x300.
  // Fitting before turning would give another size.
  const DecodedImage turned = decodeOffThread(path, {200, 0});
  ASSERT_TRUE(turned.ok()) << turned.error.toStdString();
  EXPECT_EQ(turned.image.size(), QSize(200, 300));
  EXPECT_EQ(decodeOffThread(path, {}).image.size(), QSize(400, 600));
  if (!havePhotoFixtures()) return;
  // A TIFF stored 40x470 with orientation 6.
  EXPECT_EQ(decodeOffThread(photoFixture("tiff/src-exiv2/exiv2-bug922.tif"), {}).image.size(), QSize(470, 40));
  // An orientation tag of the wrong type is no orientation.
  EXPECT_EQ(decodeOffThread(photoFixture("jpeg/gdk-pixbuf-tests/bug725582-testrotate.jpg"), {}).image.size(),
            QSize(640, 428));
}

// Mean difference per channel of two images of one size (255 when the sizes differ).
double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

TEST(ImageDecodeTest, WebpOrientationsAllComeOutUpright) {
  if (!havePhotoFixtures()) GTEST_SKIP() << "photo fixtures not found";
  const QImage upright = decodeOffThread(photoFixture("webp/src-pillow/hopper.webp"), {}).image;
  ASSERT_FALSE(upright.isNull());
  // Value 1 is already upright, so 2 to 8 are all the orientations that need work. Lossy
  // compression makes the files differ slightly, hence a limit on the mean difference instead of
  // equality.
  for (int n = 2; n <= 8; ++n) {
    const QString path = photoFixture(QStringLiteral("webp/src-pillow/hopper_orientation_%1.webp").arg(n));
    EXPECT_LT(meanDifference(decodeOffThread(path, {}).image, upright), 12) << n;
  }
}

TEST(ImageDecodeTest, ReadsHeicThroughTheBuiltInReaderUpright) {
  if (!havePhotoFixtures()) GTEST_SKIP() << "photo fixtures not found";
  ImageLoader loader;  // links the HEIF reader in
  EXPECT_TRUE(QImageReader::supportedImageFormats().contains("heic"));
  const DecodedImage plain = decodeOffThread(photoFixture("heic/src-exiv2/IMG_3578.heic"), {400, 0});
  ASSERT_TRUE(plain.ok()) << plain.error.toStdString();
  EXPECT_EQ(plain.image.size(), QSize(400, 300));
  // A JPEG under a ".heic" name is still read.
  QTemporaryDir dir;
  const QString misnamed = writeTestImage(dir.filePath("photo.heic"), {80, 60}, "JPG");
  EXPECT_EQ(decodeOffThread(misnamed, {}).image.size(), QSize(80, 60));
  // Stored landscape, turned by its rotation box: upright it is portrait.
  const DecodedImage turned = decodeOffThread(photoFixture("heic/src-exiv2/2021-02-13-1929.heic"), {300, 0});
  ASSERT_TRUE(turned.ok()) << turned.error.toStdString();
  EXPECT_EQ(turned.image.size(), QSize(300, 400));
}

TEST(ImageDecodeTest, DamagedHeicAndJpegBytesFailWithoutCrashing) {
  if (!havePhotoFixtures()) GTEST_SKIP() << "photo fixtures not found";
  ImageLoader loader;
  for (const char* name : {"heic/src-exiv2/Stonehenge.heic", "jpeg/kphotoalbum/demo/donna.jpg"}) {
    QFile file(photoFixture(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    std::vector<QByteArray> damaged;
    // Nine truncated copies, from 10% to 90% of the file.
    for (int cut = 1; cut < 10; ++cut) damaged.push_back(whole.left(whole.size() * cut / 10));
    for (int flip = 0; flip < 20; ++flip) {
      QByteArray bytes = whole;
      // Inverts about 13 bytes spread over the file and leaves the first 40 alone, so the start of
      // the file stays intact. With 13000 bytes, flip 0 hits 40, 1040 and so on up to 12040; flip
      // 1 starts at 47 with steps of 1001.
      for (qsizetype i = 40 + flip * 7; i < bytes.size(); i += bytes.size() / 13 + flip) bytes[i] = char(~bytes[i]);
      damaged.push_back(bytes);
    }
    // All 29 damaged copies are decoded in one worker job. Some may still give a picture, so only
    // a failure without an error text counts against the decoder.
    auto task = onWorkerThread([damaged] {
      // Each answer is an image or says why there is none.
      int answered = 0;
      for (const QByteArray& bytes : damaged) {
        const DecodedImage result = decodeImageBytes(bytes, {320, 0});
        answered += result.ok() || !result.error.isEmpty() ? 1 : 0;
      }
      return answered;
    });
    EXPECT_EQ(await(std::move(task)), int(damaged.size())) << name;
  }
}

TEST(ImageDecodeTest, AHugeJpegDecodesScaledPastTheDefaultAllocationLimit) {
  QTemporaryDir dir;
  // At four bytes a pixel the whole picture takes 192,000,000 bytes, more than the 128 MB Qt
  // allows an image reader by default.
  const QString path = writeTestImage(dir.filePath("huge.jpg"), {8000, 6000});
  ImageLoader loader;
  const DecodedImage whole = decodeOffThread(path, {});
  ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
  EXPECT_EQ(whole.image.size(), QSize(8000, 6000));
  // The height is the tighter side: 1080/6000 is 0.18, against 0.24 for the width, which gives
  // 1440x1080.
  const DecodedImage shown = decodeOffThread(path, {1920, 1080});
  EXPECT_EQ(shown.image.size(), QSize(1440, 1080));
}

TEST(ImageCacheTest, DropsTheLeastRecentlyUsedWithinItsByteCap) {
  QImage image(10, 10, QImage::Format_RGB32);  // 400 bytes
  ImageCache cache(1000);
  cache.insert(ImageKey::atWidth("a", 10), {image, {}});
  cache.insert(ImageKey::atWidth("b", 10), {image, {}});
  EXPECT_TRUE(cache.find(ImageKey::atWidth("a", 10)));  // a is now the most recent
  // Three entries would take 1200 bytes of the 1000 allowed, so one must go. The lookup above made
  // b the oldest, although a was inserted first.
  cache.insert(ImageKey::atWidth("c", 10), {image, {}});
  EXPECT_TRUE(cache.contains(ImageKey::atWidth("a", 10)));
  EXPECT_FALSE(cache.contains(ImageKey::atWidth("b", 10)));
  EXPECT_EQ(cache.totalBytes(), 800);
  // The same path at another size is another entry.
  EXPECT_FALSE(cache.contains(ImageKey::atWidth("a", 20)));
  // 20x20 pixels take 1600 bytes, more than the whole cap. Such an image is not stored, and the
  // entries already there are not thrown out for it.
  cache.insert(ImageKey::atWidth("big", 10), {QImage(20, 20, QImage::Format_RGB32), {}});
  EXPECT_FALSE(cache.contains(ImageKey::atWidth("big", 10)));
  EXPECT_EQ(cache.totalBytes(), 800);
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString photo(const QString& name, QSize size) { return writeTestImage(dir.filePath(name), size); }
};

TEST_F(ImageLoaderTest, MergesDuplicateRequestsAndServesTheCacheAfterwards) {
  ImageLoader loader;
  const ImageKey key = ImageKey::atWidth(photo("a.jpg", {640, 480}), 320);
  int answers = 0;
  QSize seen;
  // The returned handles are kept in variables on purpose: letting one go withdraws its request.
  auto first = loader.request(key, [&](const DecodedImage& r) { ++answers, seen = r.image.size(); });
  auto second = loader.request(key, [&](const DecodedImage&) { ++answers; });
  // Two requests with one key share a single decode, yet both callbacks are answered.
  EXPECT_EQ(loader.inFlight(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 2; }));
  EXPECT_EQ(seen, QSize(320, 240));
  EXPECT_EQ(loader.decodesStarted(), 1);
  // Cached: answered before `request` returns, with no new decode.
  bool atOnce = false;
  auto third = loader.request(key, [&](const DecodedImage&) { atOnce = true; });
  EXPECT_TRUE(atOnce);
  EXPECT_TRUE(loader.cached(key));
  EXPECT_EQ(loader.decodesStarted(), 1);
}

TEST_F(ImageLoaderTest, DropsARequestWhoseRequesterLeftBeforeItStarted) {
  // With one worker the second request has to queue, which makes the order of events certain.
  ImageLoader loader(ImageLoader::kDefaultCacheBytes, 1);
  // The one worker is busy with a large photo while the second waits.
  auto busy = loader.request(ImageKey::within(photo("big.jpg", {6000, 4000}), {}), [](const DecodedImage&) {});
  bool called = false;
  {
    // The handle dies at the end of this block while the job is still queued, so the job is
    // dropped and only the large photo stays in flight.
    auto left =
        loader.request(ImageKey::atWidth(photo("b.jpg", {64, 64}), 32), [&](const DecodedImage&) { called = true; });
  }
  EXPECT_EQ(loader.inFlight(), 1);
  loader.waitForWorkers();
  // Answers from workers arrive through the event loop. Without this pass, the callback could be
  // unset merely because its answer had not been delivered yet.
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
  EXPECT_EQ(loader.decodesStarted(), 1);
}

TEST_F(ImageLoaderTest, NeverDecodesOnTheUiThread) {
  ImageLoader loader;
  const QString path = photo("c.png", {50, 40});
  const DecodedImage result = await(loader.load(ImageKey::within(path, {})));
  EXPECT_TRUE(result.ok());
  // Only a job of the worker pool counts a decode; a decode on the UI thread
  // also asserts in debug builds (see decodeImageFile).
  EXPECT_EQ(loader.decodesStarted(), 1);
}

TEST_F(ImageLoaderTest, RawPreviewsComeFromTheEngineAndFailuresAreNotCached) {
  ImageLoader loader;
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage(200, 100, QImage::Format_RGB32).save(&buffer, "JPG");
  }
  int calls = 0;
  bool fail = true;
  // Stands in for the engine, so the path in the key need not exist. The lambda reads fail and
  // jpeg by reference at each call, which lets the test turn failure into success later. The
  // exception is kept in the task and comes out of the loader as the error text of the result.
  loader.setRawPreviewSource([&](QString) -> QCoro::Task<QByteArray> {
    ++calls;
    if (fail) throw std::runtime_error("no preview");
    co_return jpeg;
  });
  const ImageKey key = ImageKey::within("/photos/x.CR2", {100, 100}, ImageSource::rawPreview);
  const DecodedImage failed = await(loader.load(key));
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error, "no preview");
  fail = false;
  const DecodedImage shown = await(loader.load(key));
  EXPECT_EQ(shown.image.size(), QSize(100, 50));
  // The second load asked the source again, so the failure was not remembered; a cached failure
  // would have left this at 1.
  EXPECT_EQ(calls, 2);
}

TEST_F(ImageLoaderTest, BrokenFilesFailWithoutCrashingAndStayFailed) {
  ImageLoader loader;
  const QString broken = dir.filePath("broken.jpg");
  {
    QFile file(broken);
    file.open(QIODevice::WriteOnly);
    file.write("\xFF\xD8\xFF\xE0 not really a jpeg");
  }
  EXPECT_FALSE(await(loader.load(ImageKey::atWidth(broken, 320))).ok());
  EXPECT_FALSE(await(loader.load(ImageKey::atWidth(dir.filePath("missing.jpg"), 320))).ok());
  // A missing file also costs a started decode.
  EXPECT_EQ(loader.decodesStarted(), 2);
  EXPECT_FALSE(await(loader.load(ImageKey::atWidth(broken, 320))).ok());
  // Unlike a failed raw preview, a failed file is remembered: asking again gives the failure
  // without another decode.
  EXPECT_EQ(loader.decodesStarted(), 2);
}

}  // namespace
}  // namespace zandel
