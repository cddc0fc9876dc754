#include "services/image_loader/decode_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace zandel {
namespace {

// The loader closes as the program ends: a decode still running then would
// have the image libraries torn down under it, so closing lets it end first.
TEST(DecodeWorkersTest, ClosingLetsARunningDecodeEndAndDropsTheWaitingOnes) {
  DecodeWorkers workers(1);
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished = false;
  std::atomic<bool> droppedRan = false;
  workers.post(DecodeWorkers::Lane::shown, [&, released] {
    started.set_value();
    released.wait();
    finished = true;
  });
  workers.post(DecodeWorkers::Lane::shown, [&] { droppedRan = true; });
  started.get_future().wait();
  std::thread releaser([&] { release.set_value(); });
  workers.close();
  EXPECT_TRUE(finished);
  releaser.join();
  EXPECT_FALSE(droppedRan);
}

}  // namespace
}  // namespace zandel
