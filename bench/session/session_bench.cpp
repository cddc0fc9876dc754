// A person's session with a large library in the real window, for memory:
// scan, review (scrolling a tab), a few swipe decisions, a commit of every
// exact copy, and the trash, with the program's memory policy. Resident
// memory is sampled all along. Not a test: run it by hand (see README.md).
//
//   zandel_session_bench <library folder>
//
// The library (zandel_make_corpus with ZANDEL_CORPUS_SESSION) is linked into
// a temporary folder first, so the commit never touches it.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "app/screens/screen_test_support.h"
#include "app/support/folder_answer.h"
#include "main.h"
#include "memory_policy.h"
#include "screens/review/review_grid_view.h"
#include "screens/review/review_screen.h"
#include "screens/scan/scan_screen.h"
#include "screens/trash/trash_screen.h"
#include "services/core/freed_memory.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "services/storage/app_paths.h"
#include "shell/app_navigator.h"
#include "src/engine/engine_bridge.h"
#include "widgets/file_dialogs.h"
#include "zandel_app.h"

namespace zandel {
namespace {

// Drives the application window with synthetic clicks and keys, and prints a table row with time
// and memory after each step. run() redirects the data folders, starts the engine and the log, and
// only then builds the window, since the window works through those two. Session finds controls by
// object name and waits for each to appear, while MemorySampler records the highest resident
// memory from its own thread. The steps depend on their order: each starts from the screen the one
// before left on top, and a screen or control that does not appear in time ends the program with
// status 1.
double mib(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The second field of statm is the resident size in pages, hence the page size factor: 25,600
// pages of 4,096 bytes are 100 MiB. If the file cannot be opened or parsed, the result is 0.
long long residentBytes() {
  long long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// Resident memory of one kind from /proc/self/status ("RssAnon", "RssFile"), in bytes.
long long residentOfKind(const char* kind) {
  long long kib = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const std::size_t length = std::strlen(kind);
    while (std::fgets(line, sizeof line, status) != nullptr) {
      // The colon must follow the name directly, so a longer field name with the same beginning
      // does not match. atoll skips the blanks before the number and stops at the unit: "RssAnon:
      // 2048 kB" gives 2048, returned as 2,097,152 bytes.
      if (std::strncmp(line, kind, length) == 0 && line[length] == ':') kib = std::atoll(line + length + 1);
    }
    std::fclose(status);
  }
  return kib * 1024;
}

// Linux gives ru_maxrss in KiB. The kernel keeps this maximum for the whole life of the process,
// so it also covers the time before the sampler starts and peaks between two samples.
long long peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// Resident memory every 10 ms on a thread of its own, whatever the UI thread does.
class MemorySampler {
 public:
  MemorySampler()
      : thread_([this] {
          while (!stop_) {
            const long long now = residentBytes();
            long long seen = most_.load();
            // A failed exchange loads the current maximum into seen, so the loop ends once the new
            // value is stored or is no longer the larger one.
            while (now > seen && !most_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }) {}
  // The thread uses members of this object, so it must have ended before they go. The join can
  // take about one 10 ms sleep.
  ~MemorySampler() {
    stop_ = true;
    thread_.join();
  }
  long long most() const { return most_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long long> most_{0};
  // Declared last on purpose: members are built in this order, and the thread reads stop_ and
  // most_ as soon as it starts.
  std::thread thread_;
};

using testing::waitUntil;

// The condition is never true, so the wait can end only by its time limit.
void settle(int ms) {
  waitUntil([] { return false; }, ms);
}

// Does not return, which is why shown() and dialog() can hand back their pointer without a null
// case for the caller.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "session bench: %s\n", what);
  std::exit(1);
}

// Holds references to the window and the sampler, so it must not be used once run() has reset the
// window. The clock starts in the constructor, which makes the first lap begin there.
class Session {
 public:
  Session(ZandelApp& window, MemorySampler& sampler) : window_(window), sampler_(sampler) { clock_.start(); }

  QWidget* top() const { return window_.navigator()->currentWidget(); }
  bool onTop(const QString& name) const { return top() && top()->objectName() == name; }

  // Searches again on each poll for up to 10 seconds, because a control may be created or shown
  // only after an earlier click. Hidden widgets of the same name are passed over; without `in`,
  // the whole window is searched.
  template <class T = QWidget>
  T* shown(const QString& name, QWidget* in = nullptr) {
    T* found = nullptr;
    waitUntil(
        [&] {
          for (T* w : (in ? in : &window_)->template findChildren<T*>(name)) {
            if (w->isVisible()) {
              found = w;
              return true;
            }
          }
          return false;
        },
        10000);
    if (!found) fail(qPrintable(QStringLiteral("no control ") + name));
    return found;
  }
  void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center()); }
  QDialog* dialog(const QString& name, int waitMs = 30000) {
    QDialog* found = nullptr;
    waitUntil(
        [&] {
          // Looks through the top-level widgets because a dialog is a window of its own, so no
          // parent has to be known.
          for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<QDialog*>(widget);
            if (candidate && candidate->objectName() == name && candidate->isVisible()) found = candidate;
          }
          return found != nullptr;
        },
        waitMs);
    if (!found) fail(qPrintable(QStringLiteral("no dialog ") + name));
    return found;
  }

  // One line of the table: the step, its time, resident memory now and the most so far.
  void report(const char* step, double seconds, const QString& note = {}) {
    if (qEnvironmentVariableIsSet("ZANDEL_SESSION_LIVE")) {
      // What of it is live: the C library's freed memory given back first.
      const long long before = residentBytes();
      // The row printed below reads memory after this trim, so with the variable set its resident
      // and heap figures leave out what the trim gave back. The caller has already taken its lap,
      // so the trim's time counts towards the next step.
      malloc_trim(0);
      std::printf("| (live: %.0f MiB of %.0f MiB)\n", mib(residentBytes()), mib(before));
    }
    std::printf("| %-42s | %8.1f s | %7.0f MiB | %5.0f / %3.0f MiB | %7.0f MiB | %s\n", step, seconds,
                mib(residentBytes()), mib(residentOfKind("RssAnon")), mib(residentOfKind("RssFile")),
                mib(std::max(sampler_.most(), peakResidentBytes())), qPrintable(note));
    // Without the flush, rows sent to a pipe or a file would sit in the buffer during a long step.
    std::fflush(stdout);
  }
  // Reads and restarts the clock at once, so each call closes one step and opens the next. Any
  // settle() between two calls is part of the time returned.
  double lap() {
    const double seconds = clock_.nsecsElapsed() / 1e9;
    clock_.restart();
    return seconds;
  }

 private:
  ZandelApp& window_;
  MemorySampler& sampler_;
  QElapsedTimer clock_;
};

// Hard links of every photo of `library` under `target`.
int linkLibrary(const QString& library, const QString& target) {
  int count = 0;
  QDirIterator it(library, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    // Keeps the path below the library, so photos of the same name in different folders do not
    // collide: 2019/a.jpg becomes target/2019/a.jpg.
    const QString copy = QDir(target).filePath(QDir(library).relativeFilePath(file));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(copy).constData()) != 0) {
      fail("cannot link the library (it must lie on the temporary folder's filesystem)");
    }
    ++count;
  }
  return count;
}

int run(const QString& library) {
  // Declared before everything that uses it, so on return it is destroyed, and the folder removed,
  // after the sampler and the bridge.
  QTemporaryDir root(QDir::temp().filePath(QStringLiteral("zandel-session-XXXXXX")));
  const QString photos = QDir(root.path()).filePath(QStringLiteral("photos"));
  const int photoCount = linkLibrary(library, photos);
  // These locations are set before the bridge, the log and the window start, so that a lookup made
  // by them finds the temporary folder and not the user's own data.
  qputenv("XDG_DATA_HOME", QDir(root.path()).filePath(QStringLiteral("share")).toLocal8Bit());
  qputenv("ZANDEL_ENGINE_DATA_DIR", QDir(root.path()).filePath(QStringLiteral("engine")).toLocal8Bit());
  AppPaths::overrideSupportRootForTesting(QDir(root.path()).filePath(QStringLiteral("support")));

  EngineBridge bridge([] {
    const QFileInfo engine(QStringLiteral(ZANDEL_REAL_ENGINE));
    return EngineLibraryLocation(engine.fileName(), engine.absolutePath(), engine.absolutePath(), false);
  });
  bool ready = false;
  // The references are parameters, not captures: captures live in the lambda object, a temporary
  // gone at the end of this statement, while parameters stay in the coroutine's frame across the
  // co_await.
  auto init = [](EngineBridge& bridge, bool& ready) -> QCoro::Task<> {
    co_await bridge.init();
    ready = true;
  }(bridge, ready);
  waitUntil([&] { return ready; }, 30000);
  EngineBridge::setInstanceForTesting(&bridge);
  bool logReady = false;
  auto log = [](bool& ready) -> QCoro::Task<> {
    co_await DiagnosticsLog::instance().init();
    ready = true;
  }(logReady);
  waitUntil([&] { return logReady; }, 30000);
  appThemeMode().setValue(ThemeMode::light);
  appLocale().setValue(LocaleTag::parse(u"en"));
  testing::FolderAnswer picker;
  picker.folder = photos;
  FileDialogs::setForTesting(&picker);

  MemorySampler sampler;
  auto window = std::make_unique<ZandelApp>();
  window->resize(1344, 728);
  window->show();
  Session session(*window, sampler);
  std::printf(
      "%d photos, memory policy: %s\n\n", photoCount,
      qEnvironmentVariableIsSet("ZANDEL_BENCH_PLAIN_HEAP") ? "the C library's defaults" : runner::memoryPolicyName());
  std::printf("| %-42s | %10s | %11s | %15s | %11s |\n|---|---|---|---|---|\n", "Step", "Time", "Resident",
              "Heap / files", "Most so far");
  auto* home = qobject_cast<ScanScreen*>(window->navigator()->widget(0));
  // The prefill and two quiet seconds come before the baseline reading, to keep start-up work out
  // of the growth put down to the scan.
  waitUntil([&] { return home->isPrefillFinished(); }, 10000);
  settle(2000);
  const long long beforeScan = residentBytes();
  session.report("window shown (before the scan)", session.lap());

  // Scan.
  session.click(session.shown(QStringLiteral("home.addFolder")));
  session.click(session.shown(QStringLiteral("home.scanFolders")));
  if (!waitUntil([&] { return session.onTop(QStringLiteral("summary.screen")); }, 3600 * 1000)) fail("no summary");
  const double scanSeconds = session.lap();
  // The lower bound keeps the division from a zero time. 10,000 photos in 40 s give 250 photos/s.
  session.report("scan, summary on screen", scanSeconds,
                 QString::asprintf("%.0f photos/s", photoCount / std::max(scanSeconds, 1e-9)));
  settle(1000);
  const long long afterScan = residentBytes();
  session.report("one second later", session.lap(),
                 QString::asprintf("%+.0f MiB since before the scan", mib(afterScan - beforeScan)));

  // Review: the everything-else tab scrolled down a hundred screens.
  session.click(session.shown(QStringLiteral("summary.reviewPhotos"), session.top()));
  if (!waitUntil([&] { return session.onTop(QStringLiteral("review.screen")); }, 60000)) fail("no review");
  auto* review = qobject_cast<ReviewScreen*>(session.top());
  ReviewDecisions& decisions = review->state().decisions();
  session.report("review open", session.lap());
  session.click(session.shown(QStringLiteral("review.tab.everythingElse"), review));
  ReviewGridView* rest = review->gridFor(SwipeTabKind::everythingElse);
  waitUntil([&] { return rest->isVisible(); }, 10000);
  for (int page = 0; page < 100; ++page) {
    // Moves on by one visible height. The scroll bar clamps its value, so in a short tab the
    // remaining rounds stay at the bottom.
    rest->verticalScrollBar()->setValue(rest->verticalScrollBar()->value() + rest->viewport()->height());
    settle(30);
  }
  session.report("100 screens of the grid scrolled", session.lap());

  // Swipe: 40 decisions (keep; ZANDEL_SESSION_SWIPES) from the first photo of that tab.
  rest->verticalScrollBar()->setValue(0);
  waitUntil(
      [&] {
        // Binds on each poll until a card exists, since the click below needs the first one.
        rest->bindNow();
        return !rest->boundCards().empty();
      },
      10000);
  session.click(session.shown(QStringLiteral("photoCard.open"), rest->boundCards().front()));
  if (!waitUntil([&] { return session.onTop(QStringLiteral("swipe.screen")); }, 10000)) fail("no swipe");
  int decided = 0;
  // A value that is not a number reads as 0, and the loop then makes no decisions.
  const int swipes =
      qEnvironmentVariableIsSet("ZANDEL_SESSION_SWIPES") ? qEnvironmentVariableIntValue("ZANDEL_SESSION_SWIPES") : 40;
  for (int i = 0; i < swipes; ++i) {
    // Read before the key press; read afterwards, it could already include the new decision, and
    // the wait would run to its limit.
    const qint64 revision = decisions.revision();
    QTest::keyClick(session.top(), Qt::Key_Right);
    decided += waitUntil([&] { return decisions.revision() > revision && !decisions.busy(); }, 5000) ? 1 : 0;
    // These pauses count in the lap: 40 swipes spend at least 18 s here.
    settle(450);  // the card's fly-out
  }
  QTest::keyClick(session.top(), Qt::Key_Escape);
  if (!waitUntil([&] { return session.onTop(QStringLiteral("review.screen")); }, 10000)) fail("no review after swipe");
  session.report("swipe decisions", session.lap(), QString::asprintf("%d made", decided));

  // Commit: accept the suggestions of the exact-copies tab (one copy of each
  // goes), then commit them.
  session.click(session.shown(QStringLiteral("review.tab.exact"), review));
  session.click(session.shown(QStringLiteral("review.acceptAll"), review));
  QDialog* accept = session.dialog(QStringLiteral("review.acceptAllDialog"));
  session.click(accept->findChild<QAbstractButton*>(QStringLiteral("review.acceptAllThisTab")));
  int marked = 0;
  waitUntil(
      [&] {
        marked = decisions.pendingDeleteCount();
        // Waits for a tenth of the library, 500 of 5,000 photos, and for the decisions to be idle.
        // With fewer marked, the wait runs its full two minutes and keeps the last count.
        return marked >= photoCount / 10 && !decisions.busy();
      },
      120000);
  session.report("exact copies marked for deletion", session.lap(), QString::asprintf("%d marked", marked));
  session.click(session.shown(QStringLiteral("review.reviewAndCommit"), review));
  if (!waitUntil([&] { return session.onTop(QStringLiteral("commit")); }, 10000)) fail("no commit screen");
  // The result is dropped: it only restarts the clock, so the commit time runs from the click to
  // the spaceFreed dialog.
  session.lap();
  session.click(session.shown(QStringLiteral("commit.commit"), session.top()));
  QDialog* freed = session.dialog(QStringLiteral("spaceFreed"), 600000);
  const double commitSeconds = session.lap();
  session.report("commit", commitSeconds, QString::asprintf("%.0f photos/s", marked / commitSeconds));
  session.click(freed->findChild<QAbstractButton*>(QStringLiteral("spaceFreed.ok")));
  if (!waitUntil([&] { return session.onTop(QStringLiteral("review.screen")); }, 30000)) fail("no review after commit");

  // Trash.
  session.click(session.shown(QStringLiteral("nav.trash"), review));
  if (!waitUntil([&] { return session.onTop(QStringLiteral("trash.screen")); }, 10000)) fail("no trash");
  auto* trash = qobject_cast<TrashScreen*>(session.top());
  // The listing is complete once it holds at least as many entries as were marked for the commit.
  waitUntil([&] { return !trash->busy() && static_cast<int>(trash->entries().size()) >= marked; }, 120000);
  session.report("trash listed", session.lap(), QString::asprintf("%zu entries", trash->entries().size()));
  settle(2000);
  session.report("end", session.lap());
  std::printf("\nBefore the scan %.0f MiB, one second after it %.0f MiB (%+.0f), most over the session %.0f MiB\n",
              mib(beforeScan), mib(afterScan), mib(afterScan - beforeScan),
              mib(std::max(sampler.most(), peakResidentBytes())));

  // The window goes first, while the picker and the bridge are still set. Both are locals of
  // run(), so the global pointers to them are cleared before it returns.
  window.reset();
  FileDialogs::setForTesting(nullptr);
  EngineBridge::setInstanceForTesting(nullptr);
  return 0;
}

}  // namespace
}  // namespace zandel

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <library folder>\n", argv[0]);
    return 2;
  }
  // As the program does; ZANDEL_BENCH_PLAIN_HEAP=1 leaves the C library's heap as it comes.
  const bool plainHeap = qEnvironmentVariableIsSet("ZANDEL_BENCH_PLAIN_HEAP");
  if (!plainHeap) zandel::runner::applyMemoryPolicy();
  // Must be set before the QApplication, which picks its platform plugin when constructed. It
  // replaces any value from the caller, and the run needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!plainHeap) zandel::setFreedMemoryReturner(zandel::runner::returnFreedMemory);
  return zandel::run(QString::fromLocal8Bit(argv[1]));
}
