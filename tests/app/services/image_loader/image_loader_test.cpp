#include "services/image_loader/image_loader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <mutex>
#include <semaphore>
#include <thread>

#include "app/support/photo_fixtures.h"
#include "services/core/off_thread.h"
#include "services/image_loader/decode_budget.h"
#include "services/image_loader/decode_cost.h"
#include "services/image_loader/image_cache.h"
#include "services/image_loader/image_decode.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::await;
using testing::havePhotoFixtures;
using testing::photoFixture;
using testing::writeFileBytes;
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
  QTemporaryDir dir;
  // Stored 600x400 with "turn 90 degrees": upright it is 400 wide, 600 high.
  const QString path = dir.filePath("turned.jpg");
  {
    QImageWriter writer(path, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QImage stored(600, 400, QImage::Format_RGB32);
    stored.fill(Qt::darkGreen);
    ASSERT_TRUE(writer.write(stored));
  }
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
    for (int cut = 1; cut < 10; ++cut) damaged.push_back(whole.left(whole.size() * cut / 10));
    for (int flip = 0; flip < 20; ++flip) {
      QByteArray bytes = whole;
      for (qsizetype i = 40 + flip * 7; i < bytes.size(); i += bytes.size() / 13 + flip) bytes[i] = char(~bytes[i]);
      damaged.push_back(bytes);
    }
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
  const QString path = writeTestImage(dir.filePath("huge.jpg"), {8000, 6000});
  ImageLoader loader;
  const DecodedImage whole = decodeOffThread(path, {});
  ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
  EXPECT_EQ(whole.image.size(), QSize(8000, 6000));
  const DecodedImage shown = decodeOffThread(path, {1920, 1080});
  EXPECT_EQ(shown.image.size(), QSize(1440, 1080));
}

// --- WebP files made on the spot -------------------------------------------

QByteArray le(quint32 value, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
  return out;
}

QByteArray chunk(const char* fourcc, const QByteArray& payload) {
  QByteArray out = QByteArray(fourcc, 4) + le(quint32(payload.size()), 4) + payload;
  if (payload.size() % 2) out.append('\0');
  return out;
}

QByteArray riff(const QByteArray& chunks) { return "RIFF" + le(quint32(4 + chunks.size()), 4) + "WEBP" + chunks; }

// A lossless picture whose every pixel costs no bits: a few dozen bytes that
// decode to width × height × 4 bytes (every code of the one group has a
// single symbol).
QByteArray solidLosslessWebp(QSize size) {
  QByteArray bits;
  int used = 0;
  const auto put = [&](quint32 value, int count) {
    for (int i = 0; i < count; ++i, ++used) {
      if (used % 8 == 0) bits.append('\0');
      if ((value >> i) & 1) bits[used / 8] = char(bits[used / 8] | (1 << (used % 8)));
    }
  };
  put(0x2f, 8);
  put(quint32(size.width() - 1), 14);
  put(quint32(size.height() - 1), 14);
  put(0, 1);                                            // no alpha
  put(0, 3);                                            // version
  put(0, 1);                                            // no transform
  put(0, 1);                                            // no colour cache
  put(0, 1);                                            // one group of codes
  for (int code = 0; code < 5; ++code) put(0b0001, 4);  // simple, one symbol, one bit wide, symbol 0
  return riff(chunk("VP8L", bits + QByteArray(16, '\0')));
}

// The chunks of a small lossy picture as Qt writes it (after "RIFF....WEBP").
QByteArray lossyPictureChunks(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray file;
  QBuffer buffer(&file);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "webp");
  writer.setQuality(90);
  writer.write(image);
  return file.mid(12);
}

// An animation whose canvas is `canvas` with alpha, holding one small lossy
// frame at `frame`.
QByteArray animatedWebp(QSize canvas, QRect frame, QColor colour) {
  const QByteArray vp8x = QByteArray(1, char(0x10 | 0x02)) + QByteArray(3, '\0') + le(quint32(canvas.width() - 1), 3) +
                          le(quint32(canvas.height() - 1), 3);
  const QByteArray anim = le(0, 4) + le(0, 2);
  const QByteArray anmf = le(quint32(frame.x() / 2), 3) + le(quint32(frame.y() / 2), 3) +
                          le(quint32(frame.width() - 1), 3) + le(quint32(frame.height() - 1), 3) + le(100, 3) +
                          QByteArray(1, '\0') + lossyPictureChunks(frame.size(), colour);
  return riff(chunk("VP8X", vp8x) + chunk("ANIM", anim) + chunk("ANMF", anmf));
}

// The process's peak resident memory (kB) since the last reset; nothing where
// the system cannot reset or tell it.
std::optional<qint64> resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return std::nullopt;
  clear.close();
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  }
  return std::nullopt;
}

std::optional<qint64> peakMemorySinceReset() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  }
  return std::nullopt;
}

// A 15,800-pixel square WebP of a few hundred bytes is a gigabyte when read
// whole: shown at 320 pixels, a lossy picture costs what it is shown at and
// a lossless one (decoded whole whatever the scale) is refused, never read.
TEST(ImageDecodeTest, AHugeWebpCostsWhatItIsShownAtOrIsRefused) {
  QTemporaryDir dir;
  raiseImageAllocationLimit();  // as the program's loader does
  const QSize huge(15800, 15800);
  struct Case {
    const char* name;
    QByteArray bytes;
    bool shown;
  };
  const Case cases[] = {
      {"animation of one small lossy frame on a huge canvas", animatedWebp(huge, {0, 0, 16, 16}, Qt::red), true},
      {"lossless picture", solidLosslessWebp(huge), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("huge.webp"));
    testing::writeFileBytes(path, c.bytes);
    ASSERT_LT(c.bytes.size(), 1000);
    const std::optional<qint64> before = resetPeakMemory();
    const DecodedImage result = decodeOffThread(path, {320, 0});
    const std::optional<qint64> peak = peakMemorySinceReset();
    if (c.shown) {
      ASSERT_TRUE(result.ok()) << result.error.toStdString();
      EXPECT_EQ(result.image.size(), QSize(320, 320));
    } else {
      EXPECT_FALSE(result.ok());
      EXPECT_TRUE(result.error.startsWith(QLatin1String("image too large to show"))) << result.error.toStdString();
    }
    if (before && peak) {
      EXPECT_LT(*peak - *before, 64 * 1024) << "kB held at the peak";
    }
  }
}

TEST(ImageDecodeTest, WebpDecodesScaledAndPlacesAnAnimationsFirstFrame) {
  QTemporaryDir dir;
  // A lossy photo-like picture, decoded to the shown size by libwebp.
  QImage gradient(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < gradient.height(); ++y) {
    for (int x = 0; x < gradient.width(); ++x) gradient.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480, 90));
  }
  const QString lossy = dir.filePath(QStringLiteral("lossy.webp"));
  ASSERT_TRUE(gradient.save(lossy, "webp", 95));
  const DecodedImage shown = decodeOffThread(lossy, {320, 0});
  ASSERT_TRUE(shown.ok()) << shown.error.toStdString();
  EXPECT_EQ(shown.image.size(), QSize(320, 240));
  const QImage reference = gradient.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_LT(meanDifference(shown.image.convertToFormat(QImage::Format_RGB32), reference), 4);

  // The first frame lies where the animation puts it on its canvas.
  const QString animation = dir.filePath(QStringLiteral("animation.webp"));
  testing::writeFileBytes(animation, animatedWebp({64, 64}, {32, 32, 32, 32}, Qt::red));
  const DecodedImage frame = decodeOffThread(animation, {32, 0});
  ASSERT_TRUE(frame.ok()) << frame.error.toStdString();
  EXPECT_EQ(frame.image.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(frame.image.pixel(4, 4)), 0);
  const QRgb inside = frame.image.pixel(24, 24);
  EXPECT_GT(qRed(inside), 200);
  EXPECT_LT(qGreen(inside), 60);
}

TEST(DecodeCostTest, ProgressiveJpegsCountTheirWholeCoefficientBuffers) {
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  const auto jpeg = [&](bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
  };
  // 4:2:0: luma 100 × 76 blocks (whole MCUs), each chroma plane 50 × 38, of
  // 64 two-byte coefficients.
  EXPECT_EQ(jpegCoefficientBytes(jpeg(true)), (100 * 76 + 2 * 50 * 38) * 128);
  EXPECT_EQ(jpegCoefficientBytes(jpeg(false)), 0);
  // Qt has libjpeg decode in eighths, never below the target.
  EXPECT_EQ(jpegDecodeSize({6000, 4000}, {320, 213}), QSize(750, 500));
  EXPECT_EQ(jpegDecodeSize({6000, 4000}, {2160, 1440}), QSize(2250, 1500));
  EXPECT_EQ(jpegDecodeSize({6000, 4000}, {6000, 4000}), QSize(6000, 4000));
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

// Large decodes wait their turn in order of asking; small ones (thumbnails)
// never queue behind a large one that waits for room.
TEST(DecodeBudgetTest, LargeDecodesTakeTurnsAndSmallOnesPassThem) {
  DecodeBudget budget(100, 10);
  std::optional<DecodeBudget::Hold> held = budget.acquire(60);
  std::vector<int> order;
  std::mutex mutex;
  const auto take = [&](int bytes) {
    return std::thread([&, bytes] {
      std::optional<DecodeBudget::Hold> hold = budget.acquire(bytes);
      std::lock_guard lock(mutex);
      order.push_back(bytes);
    });
  };
  std::thread first = take(50);  // does not fit beside 60
  ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 1; }));
  std::thread second = take(30);  // would fit, but waits behind the first
  ASSERT_TRUE(QTest::qWaitFor([&] { return budget.waiting() == 2; }));
  std::thread small = take(5);  // passes both
  small.join();
  EXPECT_EQ(order, std::vector<int>{5});
  EXPECT_EQ(budget.waiting(), 2);
  held.reset();  // both large ones fit now
  first.join();
  second.join();
  ASSERT_EQ(order.size(), 3U);
  EXPECT_EQ(order[0], 5);
  EXPECT_LE(budget.peak(), 100);
  // More than the whole budget is never granted; a closed budget grants nothing.
  EXPECT_FALSE(budget.acquire(101).has_value());
  budget.close();
  EXPECT_FALSE(budget.acquire(1).has_value());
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

// A FIFO put in a photo's place is refused at once, never opened for a
// writer that will not come, and quitting returns while it still waits.
TEST_F(ImageLoaderTest, AFifoInAPhotosPlaceFailsAtOnceAndQuittingNeverWaits) {
  const QString fifo = dir.filePath(QStringLiteral("photo.jpg"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  auto* loader = new ImageLoader;
  std::optional<DecodedImage> answer;
  auto first = loader->request(ImageKey::atWidth(fifo, 320), [&](const DecodedImage& r) { answer = r; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
  if (answer) {
    EXPECT_FALSE(answer->ok());
    EXPECT_EQ(answer->error, QStringLiteral("not a plain file"));
  }
  auto second = loader->request(ImageKey::atWidth(fifo, 640), [](const DecodedImage&) {});
  delete loader;
  // The grid's aspect ratios read headers the same way.
  auto header = onWorkerThread([fifo] { return imageHeaderSize(fifo); });
  EXPECT_FALSE(await(std::move(header)).has_value());
}

// A decode that never returns (a read of a stuck drive) keeps its thread,
// never the quit.
TEST_F(ImageLoaderTest, QuittingNeverWaitsForADecodeThatHangs) {
  auto* loader = new ImageLoader(ImageLoader::kDefaultCacheBytes, 2);
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto entered = std::make_shared<std::atomic<bool>>(false);
  loader->decodeBudget().setGrantedHookForTesting([entered, released](qint64) {
    *entered = true;
    released.wait();
  });
  bool answered = false;
  auto request =
      loader->request(ImageKey::atWidth(photo("a.jpg", {64, 64}), 32), [&](const DecodedImage&) { answered = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return entered->load(); }));
  delete loader;  // returns with the decode still stuck
  release->set_value();
  QCoreApplication::processEvents();
  EXPECT_FALSE(answered);
}

// Five photos decoded whole hold about 11 MB each at their peak (the image,
// its painting copy and the file read whole for its EXIF): in a budget of
// 25 MB two run at once and the others wait their turn.
TEST_F(ImageLoaderTest, DecodesThatDoNotFitTheBudgetTogetherRunInTurn) {
  ImageLoader loader(ImageLoader::kDefaultCacheBytes, 4, nullptr, 25LL * 1024 * 1024);
  DecodeBudget& budget = loader.decodeBudget();
  auto gate = std::make_shared<std::counting_semaphore<64>>(0);
  auto entered = std::make_shared<std::atomic<int>>(0);
  budget.setGrantedHookForTesting([gate, entered](qint64) {
    ++*entered;
    gate->acquire();
  });
  // Whatever happens below, no decode stays stuck at the gate.
  const auto openGate = qScopeGuard([gate] { gate->release(32); });
  std::vector<ImageRequest> requests;
  int answered = 0, shown = 0;
  for (int i = 0; i < 5; ++i) {
    const QString path = writeTestImage(dir.filePath(QStringLiteral("%1.png").arg(i)), {1000, 1000}, "PNG");
    requests.push_back(loader.request(ImageKey::within(path, {}), [&](const DecodedImage& r) {
      ++answered;
      if (r.ok()) ++shown;
    }));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return *entered == 2 && budget.waiting() == 2; }))
      << entered->load() << " running, " << budget.waiting() << " waiting";
  EXPECT_LE(budget.inUse(), budget.capacity());
  gate->release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return *entered == 3 && budget.waiting() == 2; }));
  gate->release(4);
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered == 5; }));
  EXPECT_EQ(shown, 5);
  EXPECT_EQ(*entered, 5);
  EXPECT_LE(budget.peak(), budget.capacity());
  EXPECT_GT(budget.peak(), budget.capacity() / 2);
}

// A sharper copy of what already shows waits behind what comes on screen:
// background decodes never take every worker.
TEST_F(ImageLoaderTest, BackgroundDecodesLeaveAWorkerForImagesComingOnScreen) {
  ImageLoader loader(ImageLoader::kDefaultCacheBytes, 2);
  auto gate = std::make_shared<std::counting_semaphore<64>>(0);
  auto granted = std::make_shared<std::vector<qint64>>();
  auto mutex = std::make_shared<std::mutex>();
  loader.decodeBudget().setGrantedHookForTesting([gate, granted, mutex](qint64 bytes) {
    {
      std::lock_guard lock(*mutex);
      granted->push_back(bytes);
    }
    gate->acquire();
  });
  const auto openGate = qScopeGuard([gate] { gate->release(32); });
  const auto enteredCount = [&] {
    std::lock_guard lock(*mutex);
    return granted->size();
  };
  int answered = 0;
  std::vector<ImageRequest> requests;
  // Two large background decodes: one runs, the other waits for the one
  // background worker.
  for (int i = 0; i < 2; ++i) {
    const QString path = writeTestImage(dir.filePath(QStringLiteral("big%1.png").arg(i)), {1000, 1000}, "PNG");
    requests.push_back(loader.request(
        ImageKey::within(path, {}), [&](const DecodedImage&) { ++answered; }, {}, LoadPriority::background));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return enteredCount() == 1; }));
  // A small image coming on screen takes the other worker at once.
  requests.push_back(
      loader.request(ImageKey::atWidth(photo("small.jpg", {64, 64}), 32), [&](const DecodedImage&) { ++answered; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return enteredCount() == 2; }));
  {
    std::lock_guard lock(*mutex);
    EXPECT_GT((*granted)[0], 1'000'000);
    EXPECT_LT((*granted)[1], 1'000'000);
  }
  gate->release(3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered == 3; }));
}

}  // namespace
}  // namespace zandel
