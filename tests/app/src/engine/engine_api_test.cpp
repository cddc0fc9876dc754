// The engine calls against the scripted engine: the bytes each call sends,
// how each reply is read, and how reply codes turn into failures.
#include "app/src/engine/scripted_bridge_test.h"
#include "src/engine/engine_calls.h"
#include "src/engine/engine_declared_error.h"
#include "src/engine/engine_panic.h"
#include "src/engine/engine_reply_error.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"
#include "zandel_bridge/wire/wire_test_bytes.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <functional>

namespace zandel {
namespace {

using testing::asciiBytes;
using testing::await;
using testing::concat;
using testing::failureOf;
using testing::hexBytes;
using testing::ScriptedBridgeTest;
using testing::toHex;

using Bytes = std::vector<std::uint8_t>;

// Builds a successful reply: the ok code followed by whatever the callback writes as the result.
Bytes okWith(const std::function<void(EngineWireWriter&)>& write) {
  EngineWireWriter w;
  w.writeReplyCode(ReplyCode::ok);
  write(w);
  return w.bytes();
}

// Takes the code as a raw byte, so that a test can pair any code with a text. Code 1 with "no"
// gives 01, then the length 02 00 00 00, then 6e 6f.
Bytes replyWithString(std::uint8_t code, const std::string& text) {
  EngineWireWriter w;
  w.writeU8(code);
  w.writeString(text);
  return w.bytes();
}

const ScanRootDto kRoot{"/r", true};

// Sets a few fields and leaves the rest at their defaults. optionBytes() encodes the same value,
// so a call given these options must end with exactly those bytes.
ScanOptionsDto sampleOptions() {
  return ScanOptionsDto{.blurVarianceThreshold = 80, .fileTypes = {FileType::jpeg}, .keepCountSmall = 1};
}

// Uses the writer and not hand-made hex, since the call tests check where the options stand among
// the arguments, not how they are laid out.
Bytes optionBytes() {
  EngineWireWriter w;
  w.writeScanOptions(sampleOptions());
  return w.bytes();
}

// Each routine: its function number, its argument bytes worked out by hand,
// an ok reply, and a check of the result read from it.
struct CallCase {
  const char* name;
  // The lambda runs up to its co_await when called, so the request is already sent when start
  // returns. The lambdas expect fixed results and ignore the reply they are given.
  std::function<QCoro::Task<>(Bytes reply)> start;  // calls the routine, awaits, checks the result
  std::int32_t function;
  Bytes arguments;
  Bytes reply;
};

// The bridge fixture is already a GoogleTest fixture, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EngineCallTest : public ScriptedBridgeTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(EngineCallTest, SendsItsArgumentsAndReadsItsResult) {
  const CallCase& c = GetParam();
  QCoro::Task<> task = c.start(c.reply);
  // Dispatched when called, before anyone waits.
  const auto call = engine.lastCall();
  EXPECT_EQ(call.functionNumber, c.function);
  EXPECT_FALSE(call.sync);
  EXPECT_EQ(toHex(call.arguments), toHex(c.arguments));
  // The buffer grows in steps, so its capacity may exceed the bytes written but must never be
  // smaller.
  EXPECT_GE(call.capacity, static_cast<std::int32_t>(c.arguments.size()));
  // A true result shows that the reply port was still open for this call.
  EXPECT_TRUE(engine.post(call.replyPort, c.reply));
  // The checks on the result stand inside the lambda after its co_await, so they run only once the
  // reply is in and the task is awaited here.
  await(std::move(task));
}

const PhotoDto kPhoto{.id = 5, .path = "/p.jpg"};

// Numbers are little-endian, so 42 as a 64-bit value is 2A and seven zero bytes. A string or list
// starts with a 32-bit length or count, and an optional value with 01, or with 00 alone when it is
// absent. A reply starts with its code, 00 for ok. Rows with hex pin these bytes directly; those
// using okWith check that the reader takes back what the writer wrote.
INSTANTIATE_TEST_SUITE_P(
    Calls, EngineCallTest,
    ::testing::Values(
        CallCase{"countKeptPhotos",
                 [](Bytes) -> QCoro::Task<> {
                   const auto count = co_await countKeptPhotos();
                   EXPECT_EQ(count, 12);
                 },
                 1,
                 {},
                 hexBytes("00 0C 00 00 00 00 00 00 00")},
        CallCase{"extractRawPreviewBytes",
                 [](Bytes) -> QCoro::Task<> {
                   const QByteArray bytes = co_await extractRawPreviewBytes(QStringLiteral("/a.cr2"));
                   // The size is given because the bytes are binary. The reply carries them behind
                   // their own length, 02 00 00 00.
                   EXPECT_EQ(bytes, QByteArray("\xFF\xD8", 2));
                 },
                 4, concat({hexBytes("06 00 00 00"), asciiBytes("/a.cr2")}), hexBytes("00 02 00 00 00 FF D8")},
        CallCase{"listTrash",
                 [](Bytes) -> QCoro::Task<> {
                   const auto entries = co_await listTrash();
                   const std::vector<TrashEntryDto> expected{{"e", "/o", "/t", 3, std::nullopt, true}};
                   EXPECT_EQ(entries, expected);
                 },
                 8,
                 {},
                 okWith([](EngineWireWriter& w) {
                   w.writeTrashEntryList({{"e", "/o", "/t", 3, std::nullopt, true}});
                 })},
        CallCase{"permanentlyDeleteOffDrivePhoto",
                 [](Bytes) -> QCoro::Task<> { co_await permanentlyDeleteOffDrivePhoto(QStringLiteral("/x"), 5); }, 9,
                 concat({hexBytes("02 00 00 00"), asciiBytes("/x"), hexBytes("00 01 05 00 00 00 00 00 00 00")}),
                 hexBytes("00")},
        CallCase{
            "reclusterPhotosWithNoIds",
            [](Bytes) -> QCoro::Task<> {
              // An empty list is still sent, as a count of 00 00 00 00; the 01 00 00 00 that
              // follows it belongs to the one root. Both lists are locals, so they stay alive in
              // the coroutine while the call is pending.
              const std::vector<std::int64_t> noIds;
              const std::vector<ScanRootDto> roots{kRoot};
              const RegroupResultDto result = co_await reclusterPhotos(noIds, roots, sampleOptions());
              EXPECT_TRUE(result.groups->empty());
              const std::vector<PhotoDto> expected{kPhoto};
              EXPECT_EQ(*result.ungrouped, expected);
            },
            10,
            concat({hexBytes("00 00 00 00  01 00 00 00 02 00 00 00"), asciiBytes("/r"), hexBytes("01"), optionBytes()}),
            okWith([](EngineWireWriter& w) {
              // Only the last of the four lists holds a photo, so a reader that took them in
              // another order would leave ungrouped empty and fail the check.
              w.writeRegroupResult({makeWireList<GroupDto>(), makeWireList<PhotoDto>(), makeWireList<PhotoDto>(),
                                    makeWireList<PhotoDto>({kPhoto})});
            })},
        CallCase{"removeTrashEntries",
                 [](Bytes) -> QCoro::Task<> {
                   // Ids of different lengths, one byte and two, show that each carries its own
                   // length behind the common count of 2.
                   const QStringList ids{QStringLiteral("a"), QStringLiteral("bc")};
                   co_await removeTrashEntries(ids);
                 },
                 15, hexBytes("02 00 00 00  01 00 00 00 61  02 00 00 00 62 63"), hexBytes("00")},
        CallCase{"resetKeptPhotos",
                 [](Bytes) -> QCoro::Task<> {
                   const auto count = co_await resetKeptPhotos();
                   EXPECT_EQ(count, 0);
                 },
                 16,
                 {},
                 hexBytes("00 00 00 00 00 00 00 00 00")},
        CallCase{"restoreFromTrash",
                 [](Bytes) -> QCoro::Task<> {
                   const auto outcome = co_await restoreFromTrash(QStringLiteral("id"));
                   // An outcome travels as a 32-bit index, here 02 00 00 00.
                   EXPECT_EQ(outcome, TrashRestoreOutcome::driveNotConnected);
                 },
                 17, hexBytes("02 00 00 00 69 64"), hexBytes("00 02 00 00 00")},
        CallCase{"setDecisionKeep", [](Bytes) -> QCoro::Task<> { co_await setDecision(42, QStringLiteral("keep")); },
                 20, hexBytes("2A 00 00 00 00 00 00 00 01 04 00 00 00 6B 65 65 70"), hexBytes("00")},
        CallCase{"setDecisionClear", [](Bytes) -> QCoro::Task<> { co_await setDecision(42, std::nullopt); }, 20,
                 hexBytes("2A 00 00 00 00 00 00 00 00"), hexBytes("00")},
        CallCase{"trashPhoto",
                 [](Bytes) -> QCoro::Task<> {
                   // The length counts UTF-8 bytes, not characters: é takes C3 A9, so the six
                   // characters of this path are sent as 7.
                   const TrashedPhotoDto trashed = co_await trashPhoto(QStringLiteral("/\u00e9.jpg"), 100, true);
                   // The reply has the ok code although its text says refused: this comes back as
                   // part of the result and is not thrown.
                   const TrashedPhotoDto expected{"t1", false, "refused"};
                   EXPECT_EQ(trashed, expected);
                 },
                 22,
                 concat({hexBytes("07 00 00 00 2F C3 A9"), asciiBytes(".jpg"),
                         hexBytes("00 01 64 00 00 00 00 00 00 00 01")}),
                 okWith([](EngineWireWriter& w) {
                   w.writeTrashedPhoto({"t1", false, "refused"});
                 })}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptedBridgeTest, SetDecisionGrowsTheEngineBufferFrom8) {
  // The arguments are 8 bytes for the id, 1 for the presence of a decision, 4 for the length and 4
  // for the word, 17 in all. That is one more than 16, which forces the second doubling.
  auto task = setDecision(42, QStringLiteral("keep"));
  // 8 -> 16 -> 32 bytes for 17 bytes of arguments.
  EXPECT_EQ(engine.lastCall().capacity, 32);
  engine.post(engine.lastCall().replyPort, hexBytes("00"));
  await(std::move(task));
}

// A call without a declared error, answered with each kind of reply.
TEST_F(ScriptedBridgeTest, ReplyCodesOfACallWithoutDeclaredError) {
  struct Case {
    const char* name;
    Bytes reply;
    // Takes the task over, because a failure comes out only when the task is awaited.
    std::function<void(QCoro::Task<>)> check;
  };
  // setDecision declares no error and returns nothing, so code 1 is as unexpected here as 2 or 7,
  // and each gives an EngineReplyError. Code 3 is a panic with a text. A reply without any bytes
  // fails while the code itself is read, hence the range error, and FF can never occur in UTF-8,
  // so that panic text is a format error and not a panic.
  const Case cases[] = {
      {"code 7", hexBytes("07"),
       [](QCoro::Task<> t) {
         auto e = failureOf<EngineReplyError>(std::move(t));
         if (e) {
           EXPECT_NE(std::string(e->what()).find("reply code 7"), std::string::npos) << e->what();
         }
       }},
      {"code 1", replyWithString(1, "no"),
       [](QCoro::Task<> t) {
         auto e = failureOf<EngineReplyError>(std::move(t));
         if (e) {
           // For an unexpected code the message quotes the reply's bytes in hex, here the code,
           // the length 2 and the letters of "no".
           EXPECT_NE(std::string(e->what()).find("01 02 00 00 00 6e 6f"), std::string::npos) << e->what();
         }
       }},
      {"code 2", hexBytes("02"), [](QCoro::Task<> t) { failureOf<EngineReplyError>(std::move(t)); }},
      {"code 3 with an empty message", replyWithString(3, ""),
       [](QCoro::Task<> t) {
         auto e = failureOf<EnginePanic>(std::move(t));
         if (e) {
           EXPECT_TRUE(e->message().isEmpty());
           // An empty text is accepted and leaves the brackets empty; it is not replaced by some
           // other wording.
           EXPECT_EQ(e->toString(), "EnginePanic()");
         }
       }},
      {"code 3", replyWithString(3, "index poisoned"),
       [](QCoro::Task<> t) {
         auto e = failureOf<EnginePanic>(std::move(t));
         if (e) {
           EXPECT_STREQ(e->what(), "EnginePanic(index poisoned)");
         }
       }},
      {"empty message", {}, [](QCoro::Task<> t) { failureOf<EngineWireRangeError>(std::move(t)); }},
      {"malformed panic text", hexBytes("03 01 00 00 00 FF"),
       [](QCoro::Task<> t) { failureOf<EngineWireFormatError>(std::move(t)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = setDecision(1, std::nullopt);
    EXPECT_TRUE(engine.post(engine.lastCall().replyPort, c.reply));
    c.check(std::move(task));
  }
  // None of them affects the next call.
  auto task = countKeptPhotos();
  // Count 1 in the reply proves that the bridge still matches replies to calls after seven
  // failures in a row.
  engine.post(engine.lastCall().replyPort, hexBytes("00 01 00 00 00 00 00 00 00"));
  EXPECT_EQ(await(std::move(task)), 1);
}

TEST_F(ScriptedBridgeTest, DeclaredErrorsAreTheBareMessage) {
  // These three calls do declare an error, so code 1 carries a text meant for the caller. It
  // arrives as it was sent, without the type name and brackets that a panic's text gets.
  auto trash = trashPhoto(QStringLiteral("/a"), 1, false);
  engine.post(engine.lastCall().replyPort, replyWithString(1, "disk full"));
  if (auto e = failureOf<EngineDeclaredError>(std::move(trash))) {
    EXPECT_STREQ(e->what(), "disk full");
  }

  auto preview = extractRawPreviewBytes(QStringLiteral("/a.nef"));
  engine.post(engine.lastCall().replyPort, replyWithString(1, "no preview"));
  if (auto e = failureOf<EngineDeclaredError>(std::move(preview))) {
    EXPECT_EQ(e->message(), "no preview");
  }

  auto remove = permanentlyDeleteOffDrivePhoto(QStringLiteral("/a"), 1);
  engine.post(engine.lastCall().replyPort, replyWithString(1, "locked"));
  if (auto e = failureOf<EngineDeclaredError>(std::move(remove))) {
    EXPECT_STREQ(e->what(), "locked");
  }
}

TEST_F(ScriptedBridgeTest, RestoreOutcomeOutOfRangeFails) {
  auto task = restoreFromTrash(QStringLiteral("e"));
  // Index 2 is still a valid outcome, as the table above shows; 3 lies just past the end and must
  // fail instead of being cast to an enum value that does not exist.
  engine.post(engine.lastCall().replyPort, hexBytes("00 03 00 00 00"));
  failureOf<EngineWireRangeError>(std::move(task));
}

TEST_F(ScriptedBridgeTest, FirstReplyToAPortDecidesAndLaterOnesAreDropped) {
  auto task = countKeptPhotos();
  const auto port = engine.lastCall().replyPort;
  // Both arrive before the UI thread handles either.
  EXPECT_EQ(engine.postMany(port, {hexBytes("00 05 00 00 00 00 00 00 00"), hexBytes("00 06 00 00 00 00 00 00 00")}), 2);
  EXPECT_EQ(await(std::move(task)), 5);
  // Once handled, the port is closed and refuses further posts.
  EXPECT_FALSE(engine.post(port, hexBytes("00 07 00 00 00 00 00 00 00")));
}

// Each call waits on a port of its own, so the reply is matched by port and not by order: the
// second call gets its 2 although the first is still open.
TEST_F(ScriptedBridgeTest, RepliesMayArriveOutOfCallOrder) {
  auto first = countKeptPhotos();
  const auto firstPort = engine.lastCall().replyPort;
  auto second = resetKeptPhotos();
  const auto secondPort = engine.lastCall().replyPort;
  EXPECT_NE(firstPort, secondPort);
  engine.post(secondPort, hexBytes("00 02 00 00 00 00 00 00 00"));
  engine.post(firstPort, hexBytes("00 01 00 00 00 00 00 00 00"));
  EXPECT_EQ(await(std::move(second)), 2);
  EXPECT_EQ(await(std::move(first)), 1);
}

TEST_F(ScriptedBridgeTest, SystemTrashAvailableIsSynchronousAndFreesEveryReply) {
  // The flag is sent as 02 on purpose: it reads as true, so the reader does not insist on 01.
  engine.setSyncReply(hexBytes("00 02"));
  EXPECT_TRUE(systemTrashAvailable(QStringLiteral("/f")));
  const auto call = engine.lastCall();
  EXPECT_TRUE(call.sync);
  EXPECT_EQ(call.functionNumber, 21);
  EXPECT_EQ(toHex(call.arguments), "02 00 00 00 2F 66");
  // The engine hands over a buffer for a synchronous reply, and the caller must give it back
  // exactly once.
  EXPECT_EQ(engine.syncReplyFrees(), 1);

  engine.setSyncReply(hexBytes("00 00"));
  EXPECT_FALSE(systemTrashAvailable(QStringLiteral("/f")));

  // Freed also when the reply is a failure or cannot be read.
  engine.setSyncReply(replyWithString(3, "trash probe crashed"));
  EXPECT_THROW(systemTrashAvailable(QStringLiteral("/f")), EnginePanic);
  engine.setSyncReply({});
  EXPECT_THROW(systemTrashAvailable(QStringLiteral("/f")), EngineWireRangeError);
  // Four replies were set, for true, false, a panic and an empty buffer, and four were freed, so
  // the release does not depend on the reading going well.
  EXPECT_EQ(engine.syncReplyFrees(), 4);
}

}  // namespace
}  // namespace zandel
