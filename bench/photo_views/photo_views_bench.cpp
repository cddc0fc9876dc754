// photo_views_bench <fixtures folder>
// 1. Thumbnails (320 wide) of 1,000 photos through the image loader, cold,
//    on all cores, against the same decodes with QImageReader in a plain loop.
// 2. A cached hit.
// 3. The full-size view of a 24-megapixel JPEG: time to its first full image.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include "widgets/image_loader/image_decode.h"
#include "widgets/image_loader/image_loader.h"
#include "widgets/photo_view/raw_aware_photo_image.h"

using namespace zandel;

namespace {

constexpr int kPhotos = 1000;
constexpr int kWidth = 320;

// Readable photos of the fixtures (photo formats only, not the corpus's
// deliberately broken files), linked under distinct names until there are
// 1,000 paths: the loader caches by path, so each is a cold decode.
QStringList thousandPhotos(const QString& fixtures, const QDir& links) {
  QStringList sources;
  const QStringList formats{"jpeg", "png", "tiff", "webp", "bmp", "heic"};
  for (const QString& format : formats) {
    QDirIterator it(QDir(fixtures).filePath(format), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString lower = path.toLower();
      if (lower.contains("poc") || lower.contains("fuzz") || lower.contains("bad") || lower.contains("issue") ||
          lower.contains("crash") || lower.contains("gdk-pixbuf") || lower.contains("/q/") || lower.contains("/b/")) {
        continue;
      }
      QImageReader probe(path);
      const QSize size = probe.size();
      if (size.isValid() && size.width() * qint64(size.height()) < 100'000'000 && probe.canRead()) sources << path;
    }
  }
  QStringList paths;
  for (int i = 0; i < kPhotos && !sources.isEmpty(); ++i) {
    const QString source = sources[i % sources.size()];
    const QString link = links.filePath(QStringLiteral("%1_%2").arg(i).arg(QFileInfo(source).fileName()));
    QFile::link(source, link);
    paths << link;
  }
  return paths;
}

double megapixels(const QStringList& paths) {
  double total = 0;
  for (const QString& path : paths) {
    const QSize size = QImageReader(path).size();
    total += size.width() * double(size.height()) / 1e6;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: photo_views_bench <fixtures folder>\n");
    return 2;
  }
  QTemporaryDir dir;
  const QStringList paths = thousandPhotos(QString::fromLocal8Bit(argv[1]), QDir(dir.path()));
  std::printf("photos: %lld (%.0f megapixels in all), workers: %d\n", qlonglong(paths.size()), megapixels(paths),
              QThread::idealThreadCount());

  // The plain loop: the same reader settings, one photo after the other.
  raiseImageAllocationLimit();
  QElapsedTimer timer;
  timer.start();
  int plainDecoded = 0;
  for (const QString& path : paths) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(fitWithin(size, {kWidth, 0}));
    if (!reader.read().isNull()) ++plainDecoded;
  }
  const double plainSeconds = timer.nsecsElapsed() / 1e9;

  ImageLoader loader(1024LL * 1024 * 1024);
  int answered = 0;
  int loaded = 0;
  std::vector<ImageRequest> requests;
  requests.reserve(size_t(paths.size()));
  timer.restart();
  for (const QString& path : paths) {
    requests.push_back(loader.request(ImageKey::atWidth(path, kWidth), [&](const DecodedImage& result) {
      ++answered;
      if (result.ok()) ++loaded;
    }));
  }
  while (answered < paths.size()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double loaderSeconds = timer.nsecsElapsed() / 1e9;

  std::printf("plain QImageReader loop: %.1f photos/s (%d decoded, %.2f s)\n", plainDecoded / plainSeconds,
              plainDecoded, plainSeconds);
  std::printf("image loader, all cores: %.1f photos/s (%d decoded, %.2f s)\n", loaded / loaderSeconds, loaded,
              loaderSeconds);
  std::printf("ratio: %.2fx\n", (loaded / loaderSeconds) / (plainDecoded / plainSeconds));

  // Cached hits.
  const ImageKey hot = ImageKey::atWidth(paths.first(), kWidth);
  constexpr int kHits = 100'000;
  timer.restart();
  int hits = 0;
  for (int i = 0; i < kHits; ++i) hits += loader.cached(hot).has_value() ? 1 : 0;
  std::printf("cached hit: %.3f us (%d hits)\n", timer.nsecsElapsed() / 1e3 / kHits, hits);

  // The full-size view of a 24-megapixel JPEG, decoded to fit the screen.
  const QString big = dir.filePath("24mp.jpg");
  {
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x * 255 / 6000, y * 255 / 4000, (x ^ y) & 255);
    }
    image.save(big, "JPG", 90);
  }
  QWidget window;
  window.resize(1344, 728);
  window.show();
  const QSize screen = window.screen()->size() * window.screen()->devicePixelRatio();
  timer.restart();
  RawAwarePhotoImage view(PhotoDto{.id = 1, .path = big.toStdString()}, &window);
  view.setGeometry(window.rect());
  view.show();
  while (view.showing() == RawAwarePhotoImage::Showing::loading) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  std::printf("full view, 24 MP JPEG at %dx%d: first full image after %.1f ms (%dx%d)\n", screen.width(),
              screen.height(), timer.nsecsElapsed() / 1e6, view.shownImage().width(), view.shownImage().height());
  const ImageKey atScreen = ImageKey::within(big, {2560, 1440});
  timer.restart();
  const DecodedImage decoded = QCoro::waitFor(loader.load(atScreen));
  std::printf("loader, 24 MP JPEG at 2560x1440: %.1f ms (%dx%d)\n", timer.nsecsElapsed() / 1e6, decoded.image.width(),
              decoded.image.height());
  return 0;
}
