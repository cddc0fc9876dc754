// The scan screen under a flood of progress events: 10,000 events a second
// for 10 seconds, posted from another thread through the host's post
// function as the engine's workers do. Measures how late the UI event loop
// runs a 10 ms timer (p50/p95/max), how often the status line is redrawn,
// how fast a new phase shows, memory before and after, and how many events
// reach the screen after a cancel.
//   zandel_scan_screen_bench [seconds] [events-per-second]
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/screens/scan/scan_screen.h"
#include "scan_event_feed.h"
#include "services/core/async.h"
#include "services/platform/platform.h"
#include "services/settings/locale_controller.h"
#include "shell/app_navigator.h"
#include "zandel_app.h"

using namespace zandel;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy, so the caller's samples keep their order. The index is p times the count,
// held to the last sample: of 1,000 values, 0.95 picks index 950 and 1.0 picks 999. No samples
// give 0.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Gives -1 when the platform reports no memory figures, which then shows as such in the printed
// line.
double rssMb() {
  const auto memory = Platform::instance().processMemory();
  return memory ? double(memory->residentBytes) / 1048576.0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("ZandelBench"));
  QApplication::setApplicationName(QStringLiteral("ZandelBench"));
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int rate = argc > 2 ? std::atoi(argv[2]) : 10000;
  // The phase watch below compares the status line with English texts, so the locale must be
  // English before the window is built.
  appLocale().setValue(LocaleTag::parse(u"en"));

  ZandelApp window;
  window.resize(1344, 728);
  window.show();
  auto* screen = qobject_cast<ScanScreen*>(window.navigator()->widget(0));
  screen->toggleRecent(QStringLiteral("/bench/a"));

  // Zero means that no stream is open yet; the starter stores the real port here for the posting
  // thread.
  std::atomic<std::int64_t> port{0};
  screen->session()->setScanStarter([&port](const std::vector<ScanRootDto>&, const ScanOptionsDto&) {
    std::int64_t p = 0;
    ScanEventStream stream = bench::ScanEventFeed::open(&p);
    port = p;
    return stream;
  });
  // The starter has to be in place before this call. The loop then turns the event loop until the
  // starter has run, so the poster never begins without a port.
  spawnDetached(screen->requestScan());
  while (port == 0) QCoreApplication::processEvents();

  // Phases: a fifth scanning, three fifths analyzing, a fifth grouping.
  const char* phases[] = {"scanning", "analyzing", "grouping"};
  std::atomic<int> phaseIndex{-1};
  std::atomic<bool> stop{false};
  std::atomic<long long> posted{0};
  std::atomic<long long> postedAfterCancel{0};
  std::atomic<bool> cancelled{false};
  // Plain values shared by two threads: the poster fills an entry before it stores phaseIndex, and
  // the UI thread reads it only after loading that index. Phases only move forward, so an entry is
  // written once.
  Clock::time_point phasePostedAt[3];
  const Clock::time_point start = Clock::now();
  std::thread poster([&] {
    const long long total = static_cast<long long>(seconds) * rate;
    for (long long i = 0; !stop; ++i) {
      // Due times count from the start, not from the previous event, so a late wake-up is made
      // good by a burst and the average rate holds. At 10,000 a second, event 25,000 is due after
      // 2.5 s.
      const Clock::time_point due = start + std::chrono::nanoseconds(i * 1000000000LL / rate);
      std::this_thread::sleep_until(due);
      // Posting goes on past the planned total until stop is set, which supplies the events after
      // the cancel; the clamp keeps those in the last phase. With 100,000 events, analyzing starts
      // at 20,000 and grouping at 80,000.
      const long long inRun = std::min(i, total);
      const int phase = inRun < total / 5 ? 0 : inRun < total * 4 / 5 ? 1 : 2;
      if (phase != phaseIndex) {
        phasePostedAt[phase] = Clock::now();
        phaseIndex = phase;
      }
      bench::ScanEventFeed::post(port, ScanEventDto::progress(phases[phase], i, total));
      ++posted;
      if (cancelled) ++postedAfterCancel;
    }
  });

  const double rssBefore = rssMb();
  double rssMid = 0;
  std::vector<double> lateness;
  // -1 marks a phase not yet seen on screen, and is printed if it never was.
  std::vector<double> phaseShownMs(3, -1);
  auto* status = window.findChild<QLabel*>(QStringLiteral("scan.status"));
  const QString phaseTexts[] = {QStringLiteral("Scanning folders"), QStringLiteral("Analyzing photos"),
                                QStringLiteral("Grouping")};
  Clock::time_point expected = Clock::now() + std::chrono::milliseconds(10);
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    lateness.push_back(std::max(0.0, ms(now - expected)));
    // The next tick is expected 10 ms after this one, so a stall is charged once: a tick due at 10
    // ms that runs at 25 ms counts 15 ms late, and the next is due at 35 ms.
    expected = now + std::chrono::milliseconds(10);
  });
  QTimer phaseWatch;
  phaseWatch.setTimerType(Qt::PreciseTimer);
  phaseWatch.setInterval(1);
  QObject::connect(&phaseWatch, &QTimer::timeout, [&] {
    const int p = phaseIndex;
    // Records the first time the label carries the current phase's text, to about the 1 ms of this
    // timer. It sees the text being set, not painted.
    if (p >= 0 && phaseShownMs[p] < 0 && status->text().startsWith(phaseTexts[p])) {
      phaseShownMs[p] = ms(Clock::now() - phasePostedAt[p]);
    }
  });
  probe.start();
  phaseWatch.start();

  const qint64 refreshesBefore = screen->scanningRefreshCount();
  QTimer::singleShot(seconds * 500, [&] { rssMid = rssMb(); });
  QTimer::singleShot(seconds * 1000, [&] {
    probe.stop();
    phaseWatch.stop();
    // Redraws and applied events are read before the cancel, so they cover the timed run alone.
    const qint64 refreshes = screen->scanningRefreshCount() - refreshesBefore;
    const qint64 applied = screen->session()->progressEventsApplied();
    // Set before the cancel so that the poster counts what it sends from here on. It keeps posting
    // for another second, and any rise over appliedAtCancel in that time is an event that got
    // through.
    cancelled = true;
    screen->session()->cancel();
    const qint64 appliedAtCancel = screen->session()->progressEventsApplied();
    // The three counts are copied because they are locals of the outer callback, which returns
    // before this one runs; the rest lives in main until the event loop ends.
    QTimer::singleShot(1000, [&, refreshes, applied, appliedAtCancel] {
      stop = true;
      // Stop must come first or the join would never return, and a thread still joinable when main
      // ends would terminate the program. After the join the posted totals no longer change.
      poster.join();
      std::printf("events posted: %lld in %d s (%d/s target)\n", static_cast<long long>(posted), seconds, rate);
      std::printf("events applied to the screen before cancel: %lld\n", static_cast<long long>(applied));
      std::printf("event-loop lateness of a 10 ms timer: p50 %.2f ms, p95 %.2f ms, max %.2f ms (%zu samples)\n",
                  percentile(lateness, 0.5), percentile(lateness, 0.95), percentile(lateness, 1.0), lateness.size());
      std::printf("status redraws: %lld in %d s = %.1f/s\n", static_cast<long long>(refreshes), seconds,
                  double(refreshes) / seconds);
      std::printf("phase shown after its first event: scanning %.1f ms, analyzing %.1f ms, grouping %.1f ms\n",
                  phaseShownMs[0], phaseShownMs[1], phaseShownMs[2]);
      std::printf("RSS: %.1f MB before, %.1f MB half-way, %.1f MB at the end\n", rssBefore, rssMid, rssMb());
      std::printf("events posted after cancel: %lld; reached the screen: %lld\n",
                  static_cast<long long>(postedAfterCancel),
                  static_cast<long long>(screen->session()->progressEventsApplied() - appliedAtCancel));
      QApplication::quit();
    });
  });
  return QApplication::exec();
}
