// The commit road's speed: a commit of 1,000 photos on one drive with the
// real engine (photos per second and the longest stall of the UI thread),
// the same road from the window (2,000 photos committed from the commit
// screen over a review of 20,000), and taking one row out of a commit list of
// 10,000. Not a test: run it by hand (see README.md).
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "bench/support/bench_review_summary.h"
#include "l10n/app_localizations_ext.h"
#include "l10n/locale_tag.h"
#include "screens/commit/commit_review_screen.h"
#include "screens/commit/pending_delete_model.h"
#include "screens/commit/review_committer.h"
#include "screens/review/review_screen.h"
#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/storage/app_paths.h"
#include "shell/app_navigator.h"
#include "src/engine/engine_bridge.h"
#include "zandel_app.h"

namespace zandel {
namespace {

template <typename T>
T await(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<T> result;
  std::exception_ptr error;
  auto run = [](QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error,
                QEventLoop* loop) -> QCoro::Task<> {
    try {
      result->emplace(co_await std::move(task));
    } catch (...) {
      *error = std::current_exception();
    }
    loop->quit();
  };
  auto runner = run(std::move(task), &result, &error, &loop);
  if (!result && !error) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

// The CPU time of the calling thread, in milliseconds: what the UI thread
// spends, whatever the disk and the machine's other work make it wait.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A folder for the run's photos, trash and engine data: under
// ZANDEL_BENCH_DIR when set (a RAM disk such as /dev/shm leaves the disk's
// other traffic out), else the system's temporary folder.
QString benchFolderTemplate() {
  const QString base = qEnvironmentVariable("ZANDEL_BENCH_DIR");
  return base.isEmpty() ? QDir::temp().filePath(QStringLiteral("zandel-commit-XXXXXX"))
                        : QDir(base).filePath(QStringLiteral("zandel-commit-XXXXXX"));
}

// The longest gap between two ticks of a 1 ms timer on the UI thread.
class StallMeter {
 public:
  StallMeter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (now - lastNs_ > longestNs_) {
        longestNs_ = now - lastNs_;
        longestAtNs_ = now;
      }
      lastNs_ = now;
    });
  }
  void start() {
    clock_.start();
    lastNs_ = 0;
    longestNs_ = 0;
    timer_.start(1);
  }
  double stopMs() {
    timer_.stop();
    return longestNs_ / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 lastNs_ = 0;
  qint64 longestNs_ = 0;

 public:
  qint64 longestAtNs_ = 0;
};

QList<PhotoDto> writePhotos(const QString& folder, int count) {
  QByteArray bytes(350 * 1024, 'x');  // a typical phone JPEG's size
  QList<PhotoDto> photos;
  QDir().mkpath(folder);
  for (int i = 1; i <= count; ++i) {
    const QString path = QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
    bytes[0] = static_cast<char>(i);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    photos << PhotoDto{.id = i, .path = path.toStdString(), .sizeBytes = bytes.size()};
  }
  // The photos reach the disk before the clock starts: the commit's own
  // writes are timed, not the write-back of these.
  ::sync();
  return photos;
}

// Points the engine's data, the desktop trash and the application's support
// folder into `root`.
void useFolders(const QTemporaryDir& root, bool desktopTrash) {
  qputenv("ZANDEL_ENGINE_DATA_DIR", QDir(root.path()).filePath(QStringLiteral("engine")).toLocal8Bit());
  if (desktopTrash) {
    qputenv("XDG_DATA_HOME", QDir(root.path()).filePath(QStringLiteral("share")).toLocal8Bit());
  } else {
    QFile plain(QDir(root.path()).filePath(QStringLiteral("plain")));
    plain.open(QIODevice::WriteOnly);
    plain.write("not a folder");
    qputenv("XDG_DATA_HOME", plain.fileName().toLocal8Bit());
  }
  AppPaths::overrideSupportRootForTesting(QDir(root.path()).filePath(QStringLiteral("support")));
}

void benchCommit(const char* name, bool desktopTrash, int count) {
  QTemporaryDir root(benchFolderTemplate());
  useFolders(root, desktopTrash);
  const QList<PhotoDto> photos = writePhotos(QDir(root.path()).filePath(QStringLiteral("photos")), count);

  auto committer = std::make_shared<ReviewCommitter>(
      CommitDecisionsOwner{[] { return true; }, [](bool) {}, [](std::int64_t) {}, [](std::int64_t) {},
                           [](std::int64_t) {}, [](std::exception_ptr) {}},
      [](OffDriveSpacePlan) -> QCoro::Task<ConsentPtr> { co_return ConsentPtr(); },
      [](const PhotoDto&) { return UsageTab::other; }, ReviewCommitter::Clock::now());
  StallMeter stalls;
  QElapsedTimer elapsed;
  stalls.start();
  elapsed.start();
  const double cpuBefore = threadCpuMs();
  const CommitResult result = await(committer->commit(photos, nullptr));
  const double cpu = threadCpuMs() - cpuBefore;
  const double seconds = elapsed.nsecsElapsed() / 1e9;
  const double stall = stalls.stopMs();
  if (qEnvironmentVariableIsSet("ZANDEL_BENCH_VERBOSE")) {
    std::printf("longest stall ended %.0f ms into %.0f ms\n", stalls.longestAtNs_ / 1e6, seconds * 1000);
  }
  std::printf("%-34s %5d photos  %7.1f photos/s  longest UI stall %6.1f ms  UI thread %5.2f ms/photo\n", name,
              result.committed(), result.committed() / seconds, stall, cpu / std::max(1, result.committed()));
}

// A review of `library` photos laid out as a scan gives them (80 % in groups
// of 2 to 6, every tenth group exact, every seventh a burst; then screenshots,
// low-quality and ungrouped photos); every tenth photo is marked delete and
// is a real file in `folder`, the others are never touched.
ScanSummaryDto reviewSummary(int library, const QString& folder, int& marked) {
  const QList<PhotoDto> files = writePhotos(folder, library / 10);
  marked = library / 10;
  return bench::benchReviewSummary(library, [&files](PhotoDto& p) {
    if (p.id % 10 == 0) {
      p.path = files[static_cast<qsizetype>(p.id / 10 - 1)].path;
      p.decision = "delete";
    } else {
      p.path = "/nowhere/IMG_" + std::to_string(p.id) + ".jpg";
    }
    p.sizeBytes = 350 * 1024;
  });
}

void runEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The commit as a person runs it: the review of `library` photos in the
// window, its commit screen pushed over it, the commit button pressed; until
// every marked photo has left the review.
void benchCommitInWindow(int library) {
  QTemporaryDir root(benchFolderTemplate());
  useFolders(root, true);
  int marked = 0;
  const ScanSummaryDto summary = reviewSummary(library, QDir(root.path()).filePath(QStringLiteral("photos")), marked);

  ZandelApp window;
  window.resize(1344, 728);
  window.show();
  ReviewScreenParts parts;
  parts.services.loadSettings = []() -> QCoro::Task<AppSettings> { co_return AppSettings{}; };
  parts.services.saveSettings = [](AppSettings) -> QCoro::Task<> { co_return; };
  auto* review = new ReviewScreen(
      ReviewScreenArgs{{root.path()}, summary, AppSettings{}, {}, ScanSource::folders, std::nullopt}, std::move(parts));
  window.navigator()->push(review);
  runEventsFor(300);
  spawnDetached(review->openCommitScreen(), QStringLiteral("bench_commit_screen"));
  QPushButton* commit = nullptr;
  for (int i = 0; i < 1000 && !commit; ++i) {
    runEventsFor(10);
    if (QWidget* page = window.navigator()->currentWidget(); page && page->objectName() == QLatin1String("commit")) {
      commit = page->findChild<QPushButton*>(QStringLiteral("commit.commit"));
    }
  }
  if (!commit) {
    std::printf("the commit screen did not open\n");
    return;
  }
  runEventsFor(300);
  const ReviewDecisions& decisions = review->state().decisions();
  const int buildsBefore = review->state().tabsBuildCount();
  StallMeter stalls;
  QElapsedTimer elapsed;
  stalls.start();
  elapsed.start();
  const double cpuBefore = threadCpuMs();
  commit->click();
  // Waits in the event loop (a loop of processEvents would keep the UI
  // thread busy itself).
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if ((decisions.removedIds().size() >= marked && !decisions.busy()) || elapsed.elapsed() > 600'000) loop.quit();
  });
  check.start(5);
  loop.exec();
  const double cpu = threadCpuMs() - cpuBefore;
  const double seconds = elapsed.nsecsElapsed() / 1e9;
  const double stall = stalls.stopMs();
  const qsizetype committed = decisions.removedIds().size();
  if (qEnvironmentVariableIsSet("ZANDEL_BENCH_VERBOSE")) {
    std::printf("longest stall ended %.0f ms into %.0f ms\n", stalls.longestAtNs_ / 1e6, seconds * 1000);
  }
  std::printf(
      "%-34s %5lld photos of %d  %7.1f photos/s  longest UI stall %6.1f ms  UI thread %5.2f ms/photo  tab builds %d\n",
      "commit in the window", static_cast<long long>(committed), library, committed / seconds, stall,
      cpu / std::max<double>(1, committed), review->state().tabsBuildCount() - buildsBefore);
  std::fflush(stdout);
  runEventsFor(500);
}

void benchRemoveRow(int count) {
  QList<PhotoDto> photos;
  for (int i = 1; i <= count; ++i) {
    photos << PhotoDto{.id = i, .path = QStringLiteral("/nowhere/%1/IMG_%2.jpg").arg(i % 7).arg(i).toStdString()};
  }
  PendingDeleteModel model([](const PhotoDto& photo) { return QStringLiteral("Section %1").arg(photo.id % 4); });
  model.setPhotos(photos);
  std::vector<double> micros;
  for (int i = 0; i < 200; ++i) {
    const std::int64_t id = photos[(i * 37) % photos.size()].id;
    QElapsedTimer timer;
    timer.start();
    model.removePhoto(id);
    micros.push_back(timer.nsecsElapsed() / 1e3);
    model.appendPhotos({photos[(i * 37) % photos.size()]});
  }
  std::sort(micros.begin(), micros.end());
  std::printf("%-34s %5d queued  median %6.0f us  worst %6.0f us\n", "remove one row (list model)", count,
              micros[micros.size() / 2], micros.back());
}

}  // namespace
}  // namespace zandel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zandel::AppLocalizationsX::install(zandel::AppLocalizations::lookup(zandel::LocaleTag::parse(u"en")));
  const QString engine = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZANDEL_REAL_ENGINE);
  zandel::EngineBridge bridge([engine] {
    const QFileInfo library(engine);
    return zandel::EngineLibraryLocation(library.fileName(), library.absolutePath(), library.absolutePath(), false);
  });
  QTemporaryDir engineData;
  qputenv("ZANDEL_ENGINE_DATA_DIR", engineData.path().toLocal8Bit());
  zandel::await([&bridge]() -> QCoro::Task<bool> {
    co_await bridge.init();
    co_return true;
  }());
  zandel::EngineBridge::setInstanceForTesting(&bridge);
  // ZANDEL_BENCH_RUNS picks the runs: desktop, own, window, row (all by default).
  const QStringList runs = qEnvironmentVariableIsSet("ZANDEL_BENCH_RUNS")
                               ? qEnvironmentVariable("ZANDEL_BENCH_RUNS").split(QLatin1Char(','))
                               : QStringList{QStringLiteral("desktop"), QStringLiteral("own"), QStringLiteral("window"),
                                             QStringLiteral("row")};
  const auto count = [](const char* variable, int fallback) {
    return qEnvironmentVariableIntValue(variable) > 0 ? qEnvironmentVariableIntValue(variable) : fallback;
  };
  if (runs.contains(QStringLiteral("desktop"))) {
    zandel::benchCommit("commit to the desktop trash", true, count("ZANDEL_BENCH_PHOTOS", 1000));
  }
  if (runs.contains(QStringLiteral("own"))) zandel::benchCommit("commit to the application's trash", false, 1000);
  if (runs.contains(QStringLiteral("window"))) zandel::benchCommitInWindow(count("ZANDEL_BENCH_LIBRARY", 20000));
  if (runs.contains(QStringLiteral("row"))) zandel::benchRemoveRow(10000);
  zandel::EngineBridge::setInstanceForTesting(nullptr);
  return 0;
}
