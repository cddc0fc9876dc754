#include "screens/review/aspect_ratio_cache.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zandel {
namespace {

// Reads that hang until the test lets them go.
struct StuckDrive {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  std::atomic<int> entered = 0;
  std::atomic<int> finished = 0;

  std::optional<double> read() {
    ++entered;
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return open; });
    ++finished;
    return 2.0;
  }
  // True when the drive was still stuck, i.e. nobody else let it go first.
  bool letGo() {
    const std::lock_guard lock(mutex);
    const bool wasStuck = !open;
    open = true;
    changed.notify_all();
    return wasStuck;
  }
};

// A header read of a stuck network drive keeps its thread, never the quit:
// the cache goes at once, reads not yet started never run, and one that
// ends afterwards answers nobody.
TEST(AspectRatioCacheTest, GoingNeverWaitsForAReadThatHangs) {
  auto drive = std::make_shared<StuckDrive>();
  auto* cache = new AspectRatioCache([drive](const QString&) { return drive->read(); });
  bool learned = false;
  QObject::connect(cache, &AspectRatioCache::learned, [&learned] { learned = true; });
  for (const char* path : {"/mnt/share/a.jpg", "/mnt/share/b.jpg", "/mnt/share/c.jpg"}) {
    cache->resolve(QString::fromLatin1(path));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return drive->entered == 2; }));  // both threads stuck, one read waits

  // A safety net, so a cache that waits fails the test instead of hanging it.
  std::thread watchdog([drive] {
    std::unique_lock lock(drive->mutex);
    if (!drive->changed.wait_for(lock, std::chrono::seconds(10), [&] { return drive->open; })) {
      drive->open = true;
      drive->changed.notify_all();
    }
  });
  delete cache;
  const bool wentWhileStuck = drive->letGo();
  watchdog.join();
  EXPECT_TRUE(wentWhileStuck) << "the cache waited for reads that hang";

  ASSERT_TRUE(QTest::qWaitFor([&] { return drive->finished == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(drive->entered, 2) << "a read not yet started ran after the cache went";
  EXPECT_FALSE(learned);
}

}  // namespace
}  // namespace zandel
