// The scan stream: events in posting order, buffered until asked for; how
// it ends; cancelling; and failures on the call's own reply port.
#include "app/src/engine/scripted_bridge_test.h"
#include "src/engine/engine_calls.h"
#include "src/engine/engine_error.h"
#include "src/engine/engine_panic.h"
#include "src/engine/engine_reply_error.h"
#include "wire/calls/scan_library_call.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"
#include "zandel_bridge/wire/wire_test_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace zandel {
namespace {

using testing::await;
using testing::hexBytes;

using Bytes = std::vector<std::uint8_t>;

// Builds what the engine posts for one event: a reply code of ok, then the encoded event. Each
// event travels as its own message.
Bytes eventMessage(const ScanEventDto& event) {
  EngineWireWriter w;
  w.writeReplyCode(ReplyCode::ok);
  w.writeScanEvent(event);
  return w.bytes();
}

// Takes the code as a raw byte, so tests choose the failure kind by number: 1 arrives as an
// EngineError on the stream and 3 as an EnginePanic.
Bytes stringReply(std::uint8_t code, const std::string& text) {
  EngineWireWriter w;
  w.writeU8(code);
  w.writeString(text);
  return w.bytes();
}

// A single byte with no payload ends the stream normally.
const Bytes kEnd = hexBytes("02");

struct Drained {
  std::vector<ScanEventDto> events;
  std::exception_ptr error;
};

// Takes events until the stream ends; the error that ended it, if any, is
// kept. A further `next` after the end must give nothing.
Drained drain(ScanEventStream& stream) {
  // Events taken before a failure stay in the result next to the error, so a test can check both
  // what arrived and how the stream ended.
  Drained out;
  try {
    while (auto event = await(stream.next())) out.events.push_back(std::move(*event));
  } catch (...) {
    out.error = std::current_exception();
  }
  EXPECT_FALSE(await(stream.next()).has_value());
  return out;
}

// Returns the text of the error if it has type E. A missing error or another standard exception is
// recorded as a test failure and gives an empty string, so calling this and ignoring the result
// still checks the type.
template <class E>
std::string messageOf(const std::exception_ptr& error) {
  try {
    // Rethrowing a null exception_ptr is undefined, so a missing error falls through to the
    // failure below.
    if (error) std::rethrow_exception(error);
    ADD_FAILURE() << "no error";
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "other error: " << e.what();
  }
  return {};
}

class ScanStreamTest : public testing::ScriptedBridgeTest {
 protected:
  // Starts a scan and learns both of its ports from the recorded call. Each use overwrites the
  // port members, so after a second start they refer to the newest stream only.
  ScanEventStream start() {
    ScanEventStream stream = scanLibrary({{"/photos", false}}, ScanOptionsDto{.fileTypes = {FileType::jpeg}});
    // Nothing is awaited before this line, so scanLibrary must have dispatched the call by the
    // time it returns.
    const auto call = engine.lastCall();
    dispatchPort = call.replyPort;
    // The stream's port is the last argument, in decimal digits.
    EngineWireReader reader(call.arguments);
    EXPECT_EQ(call.functionNumber, 19);
    const ScanLibraryCall::Arguments arguments = readArguments<ScanLibraryCall>(reader);
    EXPECT_EQ(arguments.roots, (std::vector<ScanRootDto>{{"/photos", false}}));
    EXPECT_EQ(arguments.options, ScanOptionsDto{.fileTypes = {FileType::jpeg}});
    const std::string port = arguments.streamPort;
    // All arguments have been read at this point, so no bytes may follow the port.
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_FALSE(port.empty());
    EXPECT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << port;
    streamPort = std::stoll(port);
    // Events and the reply to the call itself use separate ports, which lets the tests fail either
    // one independently.
    EXPECT_NE(streamPort, dispatchPort);
    return stream;
  }

  std::int64_t streamPort = 0;
  std::int64_t dispatchPort = 0;
};

TEST_F(ScanStreamTest, EventsPostedBeforeListeningArriveInOrderThenTheStreamEnds) {
  ScanEventStream stream = start();
  const ScanSummaryDto summary{.totalPhotos = 7,
                               .groups = makeWireList<GroupDto>(),
                               .screenshots = makeWireList<PhotoDto>(),
                               .unusable = makeWireList<PhotoDto>(),
                               .ungrouped = makeWireList<PhotoDto>(),
                               .decodeErrorDetails = makeWireList<DecodeErrorDetailDto>()};
  std::vector<Bytes> messages;
  for (int i = 0; i < 40; ++i) messages.push_back(eventMessage(ScanEventDto::progress("scanning", i, 40)));
  messages.push_back(eventMessage(ScanEventDto::done(summary)));
  messages.push_back(kEnd);
  // Nobody is listening yet, so all 42 messages (40 progress events, one done and the end marker)
  // must be accepted and held.
  EXPECT_EQ(engine.postMany(streamPort, messages), static_cast<int>(messages.size()));
  EXPECT_TRUE(engine.post(dispatchPort, hexBytes("00")));  // the call's own ok reply is ignored

  const Drained drained = drain(stream);
  EXPECT_FALSE(drained.error);
  // Fatal on a wrong count, because the loop below indexes the first 40 events and back() needs a
  // non-empty vector. The end marker is not an event, hence 41.
  ASSERT_EQ(drained.events.size(), 41u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(drained.events[i], ScanEventDto::progress("scanning", i, 40));
  ASSERT_TRUE(drained.events.back().isDone());
  EXPECT_EQ(drained.events.back().asDone().summary.totalPhotos, 7);
  // The ended stream's port refuses further posts.
  EXPECT_FALSE(engine.post(streamPort, eventMessage(ScanEventDto::progress("grouping", 1, 1))));
}

TEST_F(ScanStreamTest, AStreamThatEndsWithoutDoneHasNoSummary) {
  ScanEventStream stream = start();
  engine.post(streamPort, eventMessage(ScanEventDto::progress("analyzing", 1, 2)));
  // The end marker alone finishes the stream without an error, even when no done event came before
  // it.
  engine.post(streamPort, kEnd);
  const Drained drained = drain(stream);
  EXPECT_FALSE(drained.error);
  EXPECT_EQ(drained.events, std::vector<ScanEventDto>{ScanEventDto::progress("analyzing", 1, 2)});
}

TEST_F(ScanStreamTest, FailuresOnTheStreamEndIt) {
  struct Case {
    const char* name;
    Bytes message;
    std::function<void(const std::exception_ptr&)> check;
  };
  // The last two cases only check the error type. In "00 02 00 00 00" the first byte is the ok
  // code and the other four are a little-endian event tag of 2, which the reader does not know.
  const Case cases[] = {
      {"code 1", stringReply(1, "folder vanished"),
       [](const std::exception_ptr& e) { EXPECT_EQ(messageOf<EngineError>(e), "EngineError(folder vanished)"); }},
      {"code 3", stringReply(3, "worker died"),
       [](const std::exception_ptr& e) { EXPECT_EQ(messageOf<EnginePanic>(e), "EnginePanic(worker died)"); }},
      {"unknown event tag", hexBytes("00 02 00 00 00"),
       [](const std::exception_ptr& e) { messageOf<EngineWireUnknownVariantError>(e); }},
      {"unknown reply code", hexBytes("09"), [](const std::exception_ptr& e) { messageOf<EngineReplyError>(e); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new scan with new ports, because a failure closes the stream for good.
    ScanEventStream stream = start();
    engine.post(streamPort, eventMessage(ScanEventDto::progress("scanning", 1, 3)));
    engine.post(streamPort, c.message);
    engine.post(streamPort, eventMessage(ScanEventDto::progress("scanning", 2, 3)));  // dropped
    const Drained drained = drain(stream);
    // The event before the failure is still delivered, and the one posted after it must not
    // appear.
    EXPECT_EQ(drained.events, std::vector<ScanEventDto>{ScanEventDto::progress("scanning", 1, 3)});
    c.check(drained.error);
    EXPECT_FALSE(engine.post(streamPort, kEnd));
  }
}

TEST_F(ScanStreamTest, FailureReplyToTheCallEndsTheStream) {
  // An empty text selects the branch that expects an EngineReplyError instead of a panic.
  const std::pair<Bytes, std::string> replies[] = {
      {stringReply(3, "bad arguments"), "EnginePanic(bad arguments)"},
      {stringReply(1, "x"), ""},  // no declared error on the call itself
  };
  for (const auto& [reply, panicText] : replies) {
    ScanEventStream stream = start();
    engine.post(streamPort, eventMessage(ScanEventDto::progress("scanning", 0, 1)));
    // The failure comes in on the other port, yet it has to end the event stream after the event
    // that is already buffered.
    engine.post(dispatchPort, reply);
    const Drained drained = drain(stream);
    EXPECT_EQ(drained.events.size(), 1u);
    if (panicText.empty()) {
      messageOf<EngineReplyError>(drained.error);
    } else {
      EXPECT_EQ(messageOf<EnginePanic>(drained.error), panicText);
    }
    EXPECT_FALSE(engine.post(streamPort, kEnd));
  }
}

TEST_F(ScanStreamTest, CancellingDropsEverythingAndSendsNothing) {
  ScanEventStream stream = start();
  engine.post(streamPort, eventMessage(ScanEventDto::progress("scanning", 1, 9)));
  // An event is still buffered at this point. Cancelling discards it, so the next read gives
  // nothing, and both ports then refuse posts.
  stream.cancel();
  EXPECT_FALSE(await(stream.next()).has_value());
  EXPECT_FALSE(engine.post(streamPort, eventMessage(ScanEventDto::progress("scanning", 2, 9))));
  EXPECT_FALSE(engine.post(dispatchPort, hexBytes("00")));
  EXPECT_EQ(engine.calls().size(), 1u);  // only the scan itself
}

TEST_F(ScanStreamTest, CancellingWakesAWaitingListener) {
  ScanEventStream stream = start();
  // A QCoro task starts running when it is created, so the listener is already suspended on an
  // empty stream when cancel is called. Without the wake-up the await below would never finish.
  QCoro::Task<std::optional<ScanEventDto>> pending = stream.next();
  stream.cancel();
  EXPECT_FALSE(await(std::move(pending)).has_value());
}

TEST_F(ScanStreamTest, DroppingTheStreamCancelsIt) {
  { ScanEventStream stream = start(); }
  // The port number outlives the stream in the fixture, so the post can show that the destructor
  // closed the port.
  EXPECT_FALSE(engine.post(streamPort, kEnd));
}

TEST_F(ScanStreamTest, AListenerWaitingBeforeEventsGetsThem) {
  ScanEventStream stream = start();
  QCoro::Task<std::optional<ScanEventDto>> pending = stream.next();
  // The listener is suspended before this post, so the event has to resume it rather than wait in
  // the buffer for a later read.
  engine.post(streamPort, eventMessage(ScanEventDto::progress("grouping", 3, 4)));
  EXPECT_EQ(await(std::move(pending)), ScanEventDto::progress("grouping", 3, 4));
}

// The 33 bytes are 1 for the reply code, 4 for the event tag, 4 for the text length (8), 8 for
// "scanning", and 8 each for the counts 3 and 10, all little-endian.
TEST(ScanStreamProgressBytesTest, ProgressMessageIs33Bytes) {
  EXPECT_EQ(testing::toHex(eventMessage(ScanEventDto::progress("scanning", 3, 10))),
            "00 00 00 00 00 08 00 00 00 73 63 61 6E 6E 69 6E 67 03 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00");
}

}  // namespace
}  // namespace zandel
