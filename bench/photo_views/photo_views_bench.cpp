// photo_views_bench <fixtures folder>
// 1. Thumbnails (320 wide) of 1,000 photos through the image loader, cold,
//    on all cores, against the same decodes with QImageReader in a plain loop.
// 2. A cached hit.
// 3. The full-size view of a 24-megapixel JPEG: time to its first full image.
// 4. Thumbnails at card size: a screenful of grid cards as large as on a 2x
//    screen, shown from their 320-pixel thumbnails first and then from the
//    photos decoded at the cards' size, with the event loop's longest stall;
//    and the loader's rate for decodes at that size.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "services/image_loader/image_decode.h"
#include "services/image_loader/image_loader.h"
#include "services/platform/platform.h"
#include "widgets/photo_card/photo_thumbnail.h"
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

// Starts the process's peak resident memory afresh from what it holds now
// (Linux); the peak is then read from the platform.
void resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double peakMemoryMb() {
  const auto memory = Platform::instance().processMemory();
  return memory ? memory->peakResidentBytes / (1024.0 * 1024.0) : 0;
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
  const auto residentMb = [] {
    const auto memory = Platform::instance().processMemory();
    return memory ? memory->residentBytes / (1024.0 * 1024.0) : 0;
  };
  resetPeakMemory();
  const double residentBefore = residentMb();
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
  std::printf("image loader run: peak resident memory %.0f MB above the %.0f MB before it (cache included)\n",
              peakMemoryMb() - residentBefore, residentBefore);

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

  // Thumbnails at card size. A group card 280 x 210 on a 2x screen is 560 x
  // 420 pixels: 24 of them (a large window's worth) over the fixtures' photos
  // of at least 1,280 pixels, each shown from its thumbnail first.
  constexpr QSize kCard(560, 420);
  QStringList large;
  for (const QString& path : paths) {
    const QSize size = QImageReader(path).size();
    if (size.width() >= 1280 && size.height() >= 720) large << path;
  }
  QWidget grid;
  grid.resize(6 * kCard.width(), 4 * kCard.height());
  std::vector<PhotoThumbnail*> cards;
  for (int i = 0; i < 24 && i < large.size(); ++i) {
    auto* card = new PhotoThumbnail(QString(), ImageFit::cover, &grid);
    card->setGeometry(QRect(QPoint((i % 6) * kCard.width(), (i / 6) * kCard.height()), kCard));
    cards.push_back(card);
  }
  qint64 longestStall = 0;
  QElapsedTimer beat;
  QTimer heartbeat;
  heartbeat.setInterval(1);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] { longestStall = std::max(longestStall, beat.restart()); });
  grid.show();
  timer.restart();
  beat.start();
  heartbeat.start();
  for (std::size_t i = 0; i < cards.size(); ++i) cards[i]->setPath(large[int(i)], large[int(i)]);
  const auto all = [&](auto test) { return std::all_of(cards.begin(), cards.end(), test); };
  while (!all([](PhotoThumbnail* c) { return c->hasImage() || c->isBroken(); })) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  const double thumbnailsMs = timer.nsecsElapsed() / 1e6;
  while (!all([](PhotoThumbnail* c) { return c->isSharp() || !c->sharpBound(); }) && timer.elapsed() < 60'000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  const double sharpMs = timer.nsecsElapsed() / 1e6;
  heartbeat.stop();
  const auto sharp = std::count_if(cards.begin(), cards.end(), [](PhotoThumbnail* c) { return c->isSharp(); });
  double drawnPerShown = 0;
  for (PhotoThumbnail* card : cards) {
    const QSizeF shown = QSizeF(card->shownImage().size()).scaled(QSizeF(kCard), Qt::KeepAspectRatioByExpanding);
    drawnPerShown += double(card->shownImage().width()) / shown.width();
  }
  std::printf(
      "cards %dx%d px, %zu photos: thumbnails after %.0f ms, %lld sharp after %.0f ms, "
      "longest event-loop stall %lld ms, image pixels per card pixel %.2f\n",
      kCard.width(), kCard.height(), cards.size(), thumbnailsMs, static_cast<long long>(sharp), sharpMs,
      static_cast<long long>(longestStall), drawnPerShown / double(cards.size()));

  // The loader's rate at card size (background priority: a quarter of the workers).
  ImageLoader cardLoader(1024LL * 1024 * 1024);
  int cardAnswered = 0, cardLoaded = 0;
  std::vector<ImageRequest> cardRequests;
  timer.restart();
  for (const QString& path : paths) {
    cardRequests.push_back(cardLoader.request(
        ImageKey::within(path, {576, 448}),
        [&](const DecodedImage& result) {
          ++cardAnswered;
          if (result.ok()) ++cardLoaded;
        },
        {}, LoadPriority::background));
  }
  while (cardAnswered < paths.size()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double cardSeconds = timer.nsecsElapsed() / 1e9;
  std::printf(
      "image loader at card size 576x448, background: %.1f photos/s (%d decoded, %.2f s), "
      "decode budget peak %.0f MB\n",
      cardLoaded / cardSeconds, cardLoaded, cardSeconds, cardLoader.decodeBudget().peak() / (1024.0 * 1024.0));
  return 0;
}
