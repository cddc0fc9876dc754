// Times the grid review at 1,000, 10,000 and 50,000 photos with a scripted
// engine: first paint, scrolling, live card widgets, memory, accept-all and
// its undo, and the engine calls of one regroup drag. Not a test: CTest never
// runs it (see ../README.md).
//   zandel_review_bench [PHOTO_FOLDER]   (thumbnails cycle through its JPEGs)
#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/support/bench_review_summary.h"
#include "l10n/app_localizations_ext.h"
#include "l10n/locale_tag.h"
#include "screens/review/aspect_ratio_cache.h"
#include "screens/review/review_grid_view.h"
#include "screens/review/review_screen.h"
#include "services/core/async.h"
#include "services/platform/platform.h"
#include "shell/app_navigator.h"
#include "zandel_app.h"

namespace zandel {
namespace {

// The process's resident memory as the platform reports it.
double rssMb() {
  const auto memory = Platform::instance().processMemory();
  return memory ? memory->residentBytes / (1024.0 * 1024.0) : 0;
}

ScanSummaryDto makeSummary(int photos, const QStringList& images) {
  return bench::benchReviewSummary(photos, [&images](PhotoDto& p) {
    const QString image = images.isEmpty() ? QString() : images[static_cast<int>(p.id % images.size())];
    p.path = (image.isEmpty() ? QStringLiteral("/bench/p%1.jpg").arg(p.id) : image).toStdString();
    p.sizeBytes = 500'000 + (p.id * 7919) % 4'000'000;
  });
}

// The engine answers each decision on a later turn of the event loop, as the
// real one answers through its reply port.
QCoro::Task<> scriptedDecision(std::int64_t, std::optional<QString>) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(0);
  co_await timer;
}

QCoro::Task<> flagWhenDone(QCoro::Task<> task, bool* flag) {
  co_await std::move(task);
  *flag = true;
}

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(std::min<double>(values.size() - 1, p * values.size()))];
}

// The longest time the event loop went without turning while `work` ran.
struct StallWatch {
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer beat;
  StallWatch() {
    clock.start();
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [this] {
      const qint64 now = clock.elapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    beat.start();
  }
};

void runSize(ZandelApp& window, int photos, const QStringList& images) {
  const double rssBefore = rssMb();
  const ScanSummaryDto summary = makeSummary(photos, images);
  ReviewScreenParts parts;
  int regroupCalls = 0;
  parts.services.loadSettings = []() -> QCoro::Task<AppSettings> { co_return AppSettings{}; };
  parts.services.saveSettings = [](AppSettings) -> QCoro::Task<> { co_return; };
  parts.services.regroup = [&regroupCalls](std::vector<std::int64_t>, std::vector<ScanRootDto>,
                                           ScanOptionsDto) -> QCoro::Task<RegroupResultDto> {
    ++regroupCalls;
    co_return RegroupResultDto{};
  };

  QElapsedTimer firstPaint;
  firstPaint.start();
  auto* screen = new ReviewScreen(
      ReviewScreenArgs{{QStringLiteral("/bench")}, summary, AppSettings{}, {}, ScanSource::folders, std::nullopt},
      std::move(parts));
  screen->state().decisions().setWriterForTesting(scriptedDecision);
  window.navigator()->push(screen);
  QCoreApplication::processEvents();
  window.repaint();
  const qint64 paintMs = firstPaint.elapsed();

  // Scroll the similar tab a viewport at a time, painting each frame.
  screen->findChild<QAbstractButton*>(QStringLiteral("review.tab.similar"))->click();
  QCoreApplication::processEvents();
  ReviewGridView* grid = screen->currentGrid();
  std::vector<double> frames;
  int maxCards = 0;
  QScrollBar* bar = grid->verticalScrollBar();
  const int step = 120;
  for (int i = 0; i < 400 && bar->value() < bar->maximum(); ++i) {
    QElapsedTimer frame;
    frame.start();
    bar->setValue(bar->value() + step);
    // The frame: the scroll, then whatever the event loop paints for it.
    QCoreApplication::processEvents();
    frames.push_back(frame.nsecsElapsed() / 1e6);
    maxCards = std::max(maxCards, grid->liveCardCount());
  }
  spin(300);  // ratios and thumbnails arrive; rows reflow around the anchor
  const int relayoutsBefore = grid->relayoutCount();

  // Accept-all everywhere, then its undo.
  screen->state().askAcceptAllScope = [](AcceptAllCounts) -> QCoro::Task<std::optional<AcceptAllScope>> {
    co_return AcceptAllScope::everywhere;
  };
  std::optional<ReviewMessage> undo;
  int targets = 0;
  {
    StallWatch watch;
    QElapsedTimer total;
    total.start();
    auto accept = screen->state().acceptAllSuggestions();
    bool done = false;
    spawnDetached(flagWhenDone(std::move(accept), &done));
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    targets = screen->state().pendingDeleteCount();
    std::printf("  accept-all: %d decisions in %lld ms, longest stall %lld ms\n", targets,
                static_cast<long long>(total.elapsed()), static_cast<long long>(watch.longest));
  }
  for (const ReviewMessage& m : screen->shownMessages()) {
    if (m.actionLabel.size() > 0) undo = m;
  }
  if (undo) {
    StallWatch watch;
    QElapsedTimer total;
    total.start();
    undo->onAction();
    while (screen->state().pendingDeleteCount() > 0 || screen->state().decisions().busy()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::printf("  undo: %lld ms, longest stall %lld ms\n", static_cast<long long>(total.elapsed()),
                static_cast<long long>(watch.longest));
  }
  const int relayouts = grid->relayoutCount() - relayoutsBefore;

  // One slider drag: sixty movements and a release.
  for (int i = 0; i < 60; ++i) screen->state().onDuplicateSensitivityChanged(0.3 + i * 0.005);
  screen->state().onDuplicateSensitivityPicked(0.62);
  spin(500);

  std::printf(
      "%d photos: first paint %lld ms; scroll frame p50 %.1f ms, p95 %.1f ms, max %.1f ms (%zu frames); "
      "live cards at most %d (pool %d); relayouts during accept-all+undo %d; regroup calls for one drag %d; "
      "RSS +%.0f MB\n",
      photos, static_cast<long long>(paintMs), percentile(frames, 0.5), percentile(frames, 0.95),
      percentile(frames, 1.0), frames.size(), maxCards, grid->liveCardCount(), relayouts, regroupCalls,
      rssMb() - rssBefore);
  std::fflush(stdout);
  window.navigator()->popPage(screen);
  spin(100);
}

}  // namespace
}  // namespace zandel

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zandel::AppLocalizationsX::install(zandel::AppLocalizations::lookup(zandel::LocaleTag::parse(u"en")));
  QStringList images;
  if (argc > 1) {
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const QString& name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files))
      images << folder.filePath(name);
  }
  zandel::ZandelApp window;
  window.resize(1344, 728);
  window.show();
  for (const int size : {1000, 10000, 50000}) zandel::runSize(window, size, images);
  return 0;
}
