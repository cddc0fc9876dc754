// The commit road's speed: a commit of 1,000 photos on one drive with the
// real engine (photos per second and the longest stall of the UI thread),
// and taking one row out of a commit list of 10,000. Not a test: run it by
// hand (see README.md).
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

#include "screens/commit/commit_review_screen.h"
#include "screens/commit/pending_delete_model.h"
#include "screens/commit/review_committer.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/storage/app_paths.h"
#include "src/engine/engine_bridge.h"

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
  return photos;
}

void benchCommit(const char* name, bool desktopTrash, int count) {
  QTemporaryDir root;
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
  const CommitResult result = await(committer->commit(photos, nullptr));
  const double seconds = elapsed.nsecsElapsed() / 1e9;
  const double stall = stalls.stopMs();
  if (qEnvironmentVariableIsSet("ZANDEL_BENCH_VERBOSE")) {
    std::printf("longest stall ended %.0f ms into %.0f ms\n", stalls.longestAtNs_ / 1e6, seconds * 1000);
  }
  std::printf("%-34s %5d photos  %7.1f photos/s  longest UI stall %6.1f ms\n", name, result.committed(),
              result.committed() / seconds, stall);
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
  zandel::benchCommit("commit to the desktop trash", true,
                      qEnvironmentVariableIntValue("ZANDEL_BENCH_PHOTOS") > 0
                          ? qEnvironmentVariableIntValue("ZANDEL_BENCH_PHOTOS")
                          : 1000);
  zandel::benchCommit("commit to the application's trash", false, 1000);
  zandel::benchRemoveRow(10000);
  zandel::EngineBridge::setInstanceForTesting(nullptr);
  return 0;
}
