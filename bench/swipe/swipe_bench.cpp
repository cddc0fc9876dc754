// Presses the keep key 20 times a second on a flat tab of 1,000 photos:
// counts the decisions that reach the review (presses that overlap one card's
// 440 ms fly-out make one decision, and no photo may be decided twice), times
// each decision until the next photo's full image is on screen, and follows
// the memory. Not a test: CTest never runs it (see ../README.md).
//   zandel_swipe_bench [PHOTOS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "l10n/app_localizations_ext.h"
#include "l10n/locale_tag.h"
#include "screens/swipe/swipe_card.h"
#include "screens/swipe/swipe_photo_view.h"
#include "screens/swipe/swipe_review_screen.h"
#include "services/platform/platform.h"
#include "shell/message_area.h"
#include "widgets/photo_view/raw_aware_photo_image.h"

namespace zandel {
namespace {

// The process's resident memory as the platform reports it.
double rssMb() {
  const auto memory = Platform::instance().processMemory();
  return memory ? memory->residentBytes / (1024.0 * 1024.0) : 0;
}

// Distinct 1600 x 1200 photos, so every one is a decode of its own.
QList<PhotoDto> makePhotos(const QString& folder, int count) {
  QList<PhotoDto> photos;
  QImage image(1600, 1200, QImage::Format_RGB32);
  for (int i = 0; i < count; ++i) {
    image.fill(QColor::fromHsv((i * 37) % 360, 120 + i % 100, 200));
    for (int y = 0; y < 1200; y += 40) image.setPixel((i * 13 + y) % 1600, y, qRgb(i % 256, 0, 0));
    const QString path = QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i));
    image.save(path, "JPEG", 85);
    photos.append(PhotoDto{.id = i + 1, .path = path.toStdString()});
  }
  return photos;
}

}  // namespace
}  // namespace zandel

int main(int argc, char** argv) {
  using namespace zandel;
  QApplication app(argc, argv);
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"en")));
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  QTemporaryDir folder;
  std::fprintf(stderr, "making %d photos...\n", count);
  const QList<PhotoDto> photos = makePhotos(folder.path(), count);

  QHash<qint64, PhotoAction> decisions;
  QHash<qint64, int> callsPerPhoto;
  SwipeReviewInput input;
  input.tabName = QStringLiteral("Everything else");
  input.flatPhotos = photos;
  input.initialPhotoId = photos.front().id;
  input.decisionOf = [&](const PhotoDto& p) -> std::optional<PhotoAction> {
    if (!decisions.contains(p.id)) return std::nullopt;
    return decisions.value(p.id);
  };
  QElapsedTimer clock;
  clock.start();
  qint64 decidedAt = -1;
  input.onDecide = [&](PhotoDto p, PhotoAction a) -> QCoro::Task<> {
    ++callsPerPhoto[p.id];
    decidedAt = clock.nsecsElapsed();
    decisions.insert(p.id, a);
    co_return;
  };
  input.onKeepOnlyThis = [](GroupDto, PhotoDto) -> QCoro::Task<int> { co_return 0; };
  input.captureDecisions = [](QList<PhotoDto>) { return DecisionsSnapshot{}; };
  input.restoreDecisions = [](DecisionsSnapshot) -> QCoro::Task<> { co_return; };

  QWidget window;
  window.resize(1344, 900);
  new MessageArea(&window);
  auto* screen = new SwipeReviewScreen(std::move(input), &window);
  screen->setGeometry(window.rect());
  window.show();
  screen->show();

  std::vector<double> latencies;
  int presses = 0;
  int shownIndex = screen->index();
  const double rssStart = rssMb();
  double rssPeak = rssStart;

  // Watches for the card after the pressed one to show its full image.
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (decidedAt < 0 || !screen->card() || screen->index() == shownIndex) return;
    auto* view = screen->card()->findChild<SwipePhotoView*>();
    if (view && view->image()->showing() == RawAwarePhotoImage::Showing::full) {
      latencies.push_back((clock.nsecsElapsed() - decidedAt) / 1e6);
      decidedAt = -1;
      shownIndex = screen->index();
    }
  });
  watch.start();

  QTimer keys;
  keys.setInterval(50);  // 20 decisions a second
  QObject::connect(&keys, &QTimer::timeout, [&] {
    rssPeak = std::max(rssPeak, rssMb());
    if (screen->isDone() || presses >= count) {
      keys.stop();
      QTimer::singleShot(1000, &app, &QApplication::quit);
      return;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(screen, &press);
    ++presses;
  });
  QTimer::singleShot(500, &keys, [&] { keys.start(); });
  app.exec();

  int once = 0, twice = 0;
  for (const PhotoDto& p : photos) {
    const int calls = callsPerPhoto.value(p.id);
    once += calls == 1;
    twice += calls > 1;
  }
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) {
    return latencies.empty() ? 0.0
                             : latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))];
  };
  std::printf("photos %d, key presses %d, decided once %d, more than once %d, done view %s\n", count, presses, once,
              twice, screen->isDone() ? "yes" : "no");
  std::printf("decision to next full photo on screen: n %zu, median %.1f ms, p95 %.1f ms, max %.1f ms\n",
              latencies.size(), at(0.5), at(0.95), latencies.empty() ? 0.0 : latencies.back());
  std::printf("RSS start %.1f MB, peak %.1f MB, end %.1f MB\n", rssStart, rssPeak, rssMb());
  return 0;
}
