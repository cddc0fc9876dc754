// Presses the keep key 20 times a second on a tab of 1,000 photos (flat, or
// in groups of 2 to 6): counts the decisions that reach the review (presses
// that overlap one card's 440 ms fly-out make one decision, and no photo may
// be decided twice), times each decision until the next photo's full image is
// ready and until it is painted, and follows the memory. Not a test: CTest
// never runs it (see ../README.md).
//   zandel_swipe_bench [PHOTOS] [flat|groups] [WIDTHxHEIGHT]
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

QList<GroupDto> groupsOf(const QList<PhotoDto>& photos) {
  QList<GroupDto> groups;
  for (int at = 0, g = 0; at < photos.size(); ++g) {
    const int size = std::min(2 + g % 5, static_cast<int>(photos.size()) - at);
    std::vector<PhotoDto> members(photos.begin() + at, photos.begin() + at + size);
    groups.append(GroupDto{.id = g + 1, .kind = "similar", .photos = makeWireList(std::move(members))});
    at += size;
  }
  return groups;
}

double percentileOf(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))];
}

}  // namespace
}  // namespace zandel

int main(int argc, char** argv) {
  using namespace zandel;
  QApplication app(argc, argv);
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"en")));
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const bool grouped = argc > 2 && QByteArray(argv[2]) == "groups";
  QSize windowSize(1344, 900);
  if (argc > 3) {
    const QList<QByteArray> parts = QByteArray(argv[3]).split('x');
    if (parts.size() == 2) windowSize = QSize(parts[0].toInt(), parts[1].toInt());
  }
  QTemporaryDir folder;
  std::fprintf(stderr, "making %d photos...\n", count);
  const QList<PhotoDto> photos = makePhotos(folder.path(), count);

  QHash<qint64, PhotoAction> decisions;
  QHash<qint64, int> callsPerPhoto;
  SwipeReviewInput input;
  input.tabName = grouped ? QStringLiteral("Similar") : QStringLiteral("Everything else");
  if (grouped) {
    input.groups = groupsOf(photos);
  } else {
    input.flatPhotos = photos;
  }
  input.initialPhotoId = photos.front().id;
  input.decisionOf = [&](const PhotoDto& p) -> std::optional<PhotoAction> {
    if (!decisions.contains(p.id)) return std::nullopt;
    return decisions.value(p.id);
  };
  QElapsedTimer clock;
  clock.start();
  qint64 decidedAt = -1;
  qint64 paintFrom = -1;  // the same decision, for the painted measure
  input.onDecide = [&](PhotoDto p, PhotoAction a) -> QCoro::Task<> {
    ++callsPerPhoto[p.id];
    decidedAt = clock.nsecsElapsed();
    paintFrom = decidedAt;
    decisions.insert(p.id, a);
    co_return;
  };
  input.onKeepOnlyThis = [](GroupDto, PhotoDto) -> QCoro::Task<int> { co_return 0; };
  input.captureDecisions = [](QList<PhotoDto>) { return DecisionsSnapshot{}; };
  input.restoreDecisions = [](DecisionsSnapshot) -> QCoro::Task<> { co_return; };

  QWidget window;
  window.resize(windowSize);
  new MessageArea(&window);
  auto* screen = new SwipeReviewScreen(std::move(input), &window);
  screen->setGeometry(window.rect());
  window.show();
  screen->show();

  std::vector<double> latencies;  // to the full image, ready to paint
  std::vector<double> painted;    // to the full image, painted
  int presses = 0;
  int shownIndex = screen->index();
  int paintedIndex = screen->index();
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

  // Paints the next card's full image on the spot, so the time taken includes
  // the painting.
  class PaintWatch : public QObject {
   public:
    std::function<bool(QObject*, QEvent*)> onEvent;
    bool eventFilter(QObject* watched, QEvent* event) override { return onEvent(watched, event); }
  } paints;
  paints.onEvent = [&](QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || paintFrom < 0 || !screen->card() || screen->index() == paintedIndex) {
      return false;
    }
    auto* view = screen->card()->findChild<SwipePhotoView*>();
    if (!view || watched != view->image() || view->image()->showing() != RawAwarePhotoImage::Showing::full) {
      return false;
    }
    watched->event(event);  // QObject::event is public: the paint runs here
    painted.push_back((clock.nsecsElapsed() - paintFrom) / 1e6);
    paintFrom = -1;
    paintedIndex = screen->index();
    return true;
  };
  app.installEventFilter(&paints);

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
  std::printf("%s, photos %d, window %dx%d%s, key presses %d, decided once %d, more than once %d, done view %s\n",
              grouped ? "groups of 2 to 6" : "flat", count, windowSize.width(), windowSize.height(),
              screen->sidePanelShown() || (grouped && swipe::useSidePanel(windowSize)) ? " (side panel)" : "", presses,
              once, twice, screen->isDone() ? "yes" : "no");
  std::printf("decision to next full image ready: n %zu, median %.1f ms, p95 %.1f ms, max %.1f ms\n", latencies.size(),
              percentileOf(latencies, 0.5), percentileOf(latencies, 0.95), percentileOf(latencies, 1.0));
  std::printf("decision to next full photo painted: n %zu, median %.1f ms, p95 %.1f ms, max %.1f ms\n", painted.size(),
              percentileOf(painted, 0.5), percentileOf(painted, 0.95), percentileOf(painted, 1.0));
  std::printf("RSS start %.1f MB, peak %.1f MB, end %.1f MB\n", rssStart, rssPeak, rssMb());
  return 0;
}
