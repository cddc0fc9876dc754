/*
 * Loads the built engine library with dlopen and drives it through its C entry points, as a host
 * process does. Asynchronous calls go out on numbered ports: the engine hands its reply to
 * collect, which files a copy under the port, and waitForReply blocks until that port has one. The
 * host interface must be registered before the first dispatch, since replies travel through it.
 * Replies start with a status byte, 0 for the calls that succeed here and 3 for those that fail.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "wire/engine_wire_reader.h"
#include "zandel_bridge.h"
#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel {
namespace {

std::mutex postedMutex;
std::condition_variable postedChanged;
std::map<std::int64_t, std::vector<std::vector<std::uint8_t>>> posted;

bool collect(std::int64_t port, const ZandelMessage* message) {
  std::lock_guard lock(postedMutex);
  // Copies the bytes, so the stored reply does not depend on how long the engine keeps the
  // message.
  posted[port].emplace_back(message->bytes, message->bytes + message->length);
  postedChanged.notify_all();
  return true;
}

std::vector<std::uint8_t> waitForReply(std::int64_t port) {
  std::unique_lock lock(postedMutex);
  // posted[port] creates an empty entry for a port not yet answered, so it must run under the
  // lock. Replies are never removed: a call that reused a port would be given the port's first
  // reply again.
  postedChanged.wait(lock, [&] { return !posted[port].empty(); });
  return posted[port].front();
}

// The built engine library, loaded the way the application loads it.
class EntryPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    library_ = dlopen((folder / "libzandel_bridge.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) GTEST_SKIP() << "engine library not built";
  }
  // Never closed: like the application, the process keeps the engine (and its
  // worker threads) loaded to the end.
  template <class F>
  F entry(const char* name) {
    void* symbol = dlsym(library_, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
  }

  testing::ScopedEngineDataDir data_;
  void* library_ = nullptr;
};

TEST_F(EntryPointsTest, AnswersCallsThroughTheHostsPostFunction) {
  EXPECT_EQ(entry<ZandelCompatibilityStampFn>(ZANDEL_SYMBOL_COMPATIBILITY_STAMP)(), ZANDEL_ENGINE_COMPATIBILITY_STAMP);
  const auto newBuffer = entry<ZandelNewArgumentBufferFn>(ZANDEL_SYMBOL_NEW_ARGUMENT_BUFFER);
  const auto grow = entry<ZandelGrowArgumentBufferFn>(ZANDEL_SYMBOL_GROW_ARGUMENT_BUFFER);
  const auto dispatch = entry<ZandelDispatchFn>(ZANDEL_SYMBOL_DISPATCH);
  const auto dispatchSync = entry<ZandelDispatchSyncFn>(ZANDEL_SYMBOL_DISPATCH_SYNC);
  const auto freeReply = entry<ZandelFreeSyncReplyFn>(ZANDEL_SYMBOL_FREE_SYNC_REPLY);
  const auto initHost = entry<ZandelInitHostInterfaceFn>(ZANDEL_SYMBOL_INIT_HOST_INTERFACE);
  const ZandelHostInterface host{sizeof(ZandelHostInterface), &collect};
  initHost(&host);

  // setDecision(42, "keep"): 17 argument bytes, written across a grown buffer.
  const std::uint8_t arguments[] = {42, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0, 0, 0, 'k', 'e', 'e', 'p'};
  std::uint8_t* buffer = newBuffer(8);
  std::memcpy(buffer, arguments, 8);
  // Growing may move the buffer, so only the returned pointer is used from here on; the first 8
  // bytes must survive the move.
  buffer = grow(buffer, 8, 32);
  std::memcpy(buffer + 8, arguments + 8, sizeof(arguments) - 8);
  dispatch(20, 501, buffer, 32, sizeof(arguments));
  EXPECT_EQ(waitForReply(501), (std::vector<std::uint8_t>{0}));

  dispatch(1, 502, newBuffer(8), 8, 0);
  const auto count = waitForReply(502);
  // The status byte and an 8-byte number, lowest byte first, so count[1] alone holds a small
  // count.
  ASSERT_EQ(count.size(), 9u);
  EXPECT_EQ(count[1], 1) << "one photo kept";

  dispatch(99, 503, newBuffer(8), 8, 0);
  EXPECT_EQ(waitForReply(503)[0], 3);

  ZandelSyncReply reply = dispatchSync(98, newBuffer(8), 8, 0);
  ASSERT_GT(reply.length, 1);
  EXPECT_EQ(reply.bytes[0], 3);
  // Starts past the status byte. The text must be read before freeReply gives the memory back.
  EngineWireReader reader(reply.bytes + 1, static_cast<std::size_t>(reply.length - 1));
  EXPECT_EQ(reader.readString(), "Unknown engine function 98");
  freeReply(reply);

  // Truncated arguments are a failed call, not a crash.
  dispatch(20, 504, newBuffer(8), 8, 3);
  EXPECT_EQ(waitForReply(504)[0], 3);

  const auto shutdown = entry<ZandelShutdownCallbackFn>(ZANDEL_SYMBOL_SHUTDOWN_CALLBACK)();
  ASSERT_NE(shutdown, nullptr);
  shutdown(nullptr);
}

}  // namespace
}  // namespace zandel
