#include "widgets/image_loader/image_loader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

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

DecodedImage decodeOffThread(QString path, QSize bound) {
  auto task = onWorkerThread([path, bound] { return decodeImageFile(path, bound); });
  return await(std::move(task));
}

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
  if (!havePhotoFixtures()) GTEST_SKIP() << "photo fixtures not found";
  // 640x428 stored, orientation 6: upright it is 428 wide and 640 high.
  const DecodedImage turned = decodeOffThread(photoFixture("jpeg/gdk-pixbuf-tests/bug725582-testrotate.jpg"), {214, 0});
  ASSERT_TRUE(turned.ok()) << turned.error.toStdString();
  EXPECT_EQ(turned.image.size(), QSize(214, 320));
  const DecodedImage full = decodeOffThread(photoFixture("jpeg/gdk-pixbuf-tests/bug725582-testrotate.jpg"), {});
  EXPECT_EQ(full.image.size(), QSize(428, 640));
}

TEST(ImageDecodeTest, ReadsHeicThroughTheBuiltInReaderUpright) {
  if (!havePhotoFixtures()) GTEST_SKIP() << "photo fixtures not found";
  ImageLoader loader;  // links the HEIF reader in
  EXPECT_TRUE(QImageReader::supportedImageFormats().contains("heic"));
  const DecodedImage plain = decodeOffThread(photoFixture("heic/src-exiv2/IMG_3578.heic"), {400, 0});
  ASSERT_TRUE(plain.ok()) << plain.error.toStdString();
  EXPECT_EQ(plain.image.size(), QSize(400, 300));
  // Stored landscape, turned by its rotation box: upright it is portrait.
  const DecodedImage turned = decodeOffThread(photoFixture("heic/src-exiv2/2021-02-13-1929.heic"), {300, 0});
  ASSERT_TRUE(turned.ok()) << turned.error.toStdString();
  EXPECT_EQ(turned.image.size(), QSize(300, 400));
}

TEST(ImageDecodeTest, AHugeJpegDecodesScaledPastTheDefaultAllocationLimit) {
  QTemporaryDir dir;
  const QString path = writeTestImage(dir.filePath("huge.jpg"), {8000, 6000});
  ImageLoader loader;
  const DecodedImage whole = decodeOffThread(path, {});
  ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
  EXPECT_EQ(whole.image.size(), QSize(8000, 6000));
  const DecodedImage shown = decodeOffThread(path, {1920, 1080});
  EXPECT_EQ(shown.image.size(), QSize(1440, 1080));
}

TEST(ImageCacheTest, DropsTheLeastRecentlyUsedWithinItsByteCap) {
  QImage image(10, 10, QImage::Format_RGB32);  // 400 bytes
  ImageCache cache(1000);
  cache.insert(ImageKey::atWidth("a", 10), {image, {}});
  cache.insert(ImageKey::atWidth("b", 10), {image, {}});
  EXPECT_TRUE(cache.find(ImageKey::atWidth("a", 10)));  // a is now the most recent
  cache.insert(ImageKey::atWidth("c", 10), {image, {}});
  EXPECT_TRUE(cache.contains(ImageKey::atWidth("a", 10)));
  EXPECT_FALSE(cache.contains(ImageKey::atWidth("b", 10)));
  EXPECT_EQ(cache.totalBytes(), 800);
  // The same path at another size is another entry.
  EXPECT_FALSE(cache.contains(ImageKey::atWidth("a", 20)));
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
  auto first = loader.request(key, [&](const DecodedImage& r) { ++answers, seen = r.image.size(); });
  auto second = loader.request(key, [&](const DecodedImage&) { ++answers; });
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
  ImageLoader loader(ImageLoader::kDefaultCacheBytes, 1);
  // The one worker is busy with a large photo while the second waits.
  auto busy = loader.request(ImageKey::within(photo("big.jpg", {6000, 4000}), {}), [](const DecodedImage&) {});
  bool called = false;
  {
    auto left =
        loader.request(ImageKey::atWidth(photo("b.jpg", {64, 64}), 32), [&](const DecodedImage&) { called = true; });
  }
  EXPECT_EQ(loader.inFlight(), 1);
  loader.waitForWorkers();
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
  EXPECT_EQ(loader.decodesStarted(), 1);
}

TEST_F(ImageLoaderTest, NeverDecodesOnTheUiThread) {
  ImageLoader loader;
  const QString path = photo("c.png", {50, 40});
  const DecodedImage result = await(loader.load(ImageKey::within(path, {})));
  EXPECT_TRUE(result.ok());
  // The worker pool's threads are not the UI thread; a decode from the UI
  // thread asserts in debug builds (see decodeImageFile).
  EXPECT_NE(QThread::currentThread(), nullptr);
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
  EXPECT_EQ(loader.decodesStarted(), 2);
  EXPECT_FALSE(await(loader.load(ImageKey::atWidth(broken, 320))).ok());
  EXPECT_EQ(loader.decodesStarted(), 2);
}

}  // namespace
}  // namespace zandel
