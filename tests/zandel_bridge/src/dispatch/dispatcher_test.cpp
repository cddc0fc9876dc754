/*
 * Checks how the dispatcher turns the outcome of a handler into one framed reply: a code byte,
 * then the result bytes or an error text. Four small handlers stand for the possible outcomes, and
 * a recorder behind the poster keeps each posted message by port. Asynchronous replies are awaited
 * through the recorder, while checks that nothing more arrives come after the pool has been
 * stopped.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

#include "dispatch/dispatcher.h"
#include "wire/engine_wire_reader.h"

namespace zandel::engine {
namespace {

// Collects what the engine posts, per port.
class PostedMessages {
 public:
  bool post(std::int64_t port, const Bytes& message) {
    std::lock_guard lock(mutex_);
    messages_[port].push_back(message);
    changed_.notify_all();
    return open_;
  }
  // Blocks without a time limit until at least `count` messages are there, and may return more
  // than that.
  std::vector<Bytes> waitFor(std::int64_t port, std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return messages_[port].size() >= count; });
    return messages_[port];
  }
  // Does not wait, so a count means little while a worker could still post.
  std::size_t count(std::int64_t port) {
    std::lock_guard lock(mutex_);
    return messages_[port].size();
  }
  bool open_ = true;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::int64_t, std::vector<Bytes>> messages_;
};

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    poster_.setPostFunction([this](std::int64_t port, const Bytes& message) { return posted_.post(port, message); });
    // Function 1 echoes its arguments. The others throw a declared error, a standard exception
    // whose text is not valid UTF-8, and a plain int.
    dispatcher_.add(EngineFunction{1}, [](std::span<const std::uint8_t> arguments, CallContext&) {
      return Bytes(arguments.begin(), arguments.end());
    });
    dispatcher_.add(EngineFunction{2},
                    [](std::span<const std::uint8_t>, CallContext&) -> Bytes { throw DeclaredError("no preview"); });
    dispatcher_.add(EngineFunction{3}, [](std::span<const std::uint8_t>, CallContext&) -> Bytes {
      throw std::runtime_error("bad \xFF byte");
    });
    dispatcher_.add(EngineFunction{4}, [](std::span<const std::uint8_t>, CallContext&) -> Bytes { throw 42; });
  }

  static std::string textOf(const Bytes& reply) {
    EngineWireReader reader(reply.data() + 1, reply.size() - 1);
    return reader.readString();
  }

  PostedMessages posted_;
  HostPoster poster_;
  ThreadPool pool_{2};
  Dispatcher dispatcher_{poster_, pool_};
};

TEST_F(DispatcherTest, AnswersEachCallOnceWithItsReplyCode) {
  struct Case {
    std::int32_t function;
    ReplyCode code;
    std::string text;  // the reply's string payload, for failures
  };
  // The stray byte FF comes back as EF BF BD, the UTF-8 form of the replacement character, so the
  // text stays readable as a string. Number 99 has no handler.
  const Case cases[] = {
      {2, ReplyCode::declaredError, "no preview"},
      {3, ReplyCode::panic, "bad \xEF\xBF\xBD byte"},
      {4, ReplyCode::panic, "Unknown engine failure"},
      {99, ReplyCode::panic, "Unknown engine function 99"},
  };
  std::int64_t port = 100;
  for (const auto& c : cases) {
    dispatcher_.dispatchAsync(c.function, ++port, {});
    const auto replies = posted_.waitFor(port, 1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0][0], static_cast<std::uint8_t>(c.code)) << c.function;
    EXPECT_EQ(textOf(replies[0]), c.text) << c.function;
  }
  dispatcher_.dispatchAsync(1, 7, {0xAB, 0xCD});
  EXPECT_EQ(posted_.waitFor(7, 1)[0], (Bytes{0, 0xAB, 0xCD}));
  // The pool is stopped before counting, so that a second reply from a worker would be seen.
  pool_.stop();
  for (std::int64_t p = 101; p <= port; ++p) EXPECT_EQ(posted_.count(p), 1u);
  EXPECT_EQ(posted_.count(7), 1u);
}

TEST_F(DispatcherTest, SynchronousCallsReturnTheirReply) {
  EXPECT_EQ(dispatcher_.dispatchSync(1, {5}), (Bytes{0, 5}));
  EXPECT_EQ(dispatcher_.dispatchSync(2, {})[0], static_cast<std::uint8_t>(ReplyCode::declaredError));
}

TEST_F(DispatcherTest, PostsNothingAfterTheHostShutDown) {
  poster_.shutDown();
  dispatcher_.dispatchAsync(1, 9, {1});
  pool_.stop();
  EXPECT_EQ(posted_.count(9), 0u);
  // The recorder itself still accepts messages, so this false comes from the poster.
  EXPECT_FALSE(poster_.post(9, {0}));
}

TEST_F(DispatcherTest, AnswersWithAPanicWhenThePoolHasStopped) {
  pool_.stop();
  // No worker can take the job any more, yet the caller must still get an answer, or it would wait
  // forever.
  dispatcher_.dispatchAsync(1, 11, {1});
  const auto replies = posted_.waitFor(11, 1);
  EXPECT_EQ(replies[0][0], static_cast<std::uint8_t>(ReplyCode::panic));
}

}  // namespace
}  // namespace zandel::engine
