/*
 * Exercises calls over a named channel and the values they carry. A MethodChannel hands its call
 * to the handler the hub holds under the same name, and the handler's value or exception comes
 * back through the awaited task. The remaining tests hold ChannelValue to strict typed reads and
 * check, partly at compile time, that contents read from a temporary outlive it.
 */
#include "services/platform/method_channel.h"

#include <gtest/gtest.h>

#include "support/await.h"

namespace zandel {
namespace {

class MethodChannelTest : public ::testing::Test {
 protected:
  // The hub outlives each test, and a handler left in it could still refer to locals of a test
  // that has ended.
  void TearDown() override { ChannelHub::instance().removeHandler(QStringLiteral("test/channel")); }
  MethodChannel channel_{QStringLiteral("test/channel")};
};

TEST_F(MethodChannelTest, RepliesArriveAfterTheCallReturns) {
  bool handled = false;
  ChannelHub::instance().setHandler(
      QStringLiteral("test/channel"), [&](QString method, ChannelValue args) -> QCoro::Task<ChannelValue> {
        handled = true;
        co_return ChannelMap{{QStringLiteral("method"), method}, {QStringLiteral("n"), args[QStringLiteral("n")]}};
      });
  auto task = channel_.invokeMethod(QStringLiteral("count"), ChannelMap{{QStringLiteral("n"), 3}});
  // invokeMethod returns before the handler has run; the handler gets its turn while the task is
  // awaited below.
  EXPECT_FALSE(handled);
  const ChannelValue reply = testing::await(std::move(task));
  EXPECT_EQ(reply[QStringLiteral("method")].toString(), QStringLiteral("count"));
  EXPECT_EQ(reply[QStringLiteral("n")].toInt(), 3);
  EXPECT_TRUE(reply[QStringLiteral("absent")].isNull());
}

TEST_F(MethodChannelTest, TheThreeFailuresCanBeToldApart) {
  // This has to come before setHandler: once a handler is registered, the same call fails in
  // another way.
  EXPECT_THROW(testing::await(channel_.invokeMethod(QStringLiteral("x"))), ChannelNoHandler);
  ChannelHub::instance().setHandler(QStringLiteral("test/channel"),
                                    [](QString method, ChannelValue) -> QCoro::Task<ChannelValue> {
                                      if (method == QLatin1String("fail"))
                                        throw ChannelErrorReply(QStringLiteral("E1"), QStringLiteral("bad"));
                                      throw ChannelNotImplemented(method);
                                      // Never reached, but it makes the lambda a coroutine, so the
                                      // throws above end up in the returned task instead of
                                      // leaving the call itself.
                                      co_return {};
                                    });
  try {
    testing::await(channel_.invokeMethod(QStringLiteral("fail")));
    ADD_FAILURE() << "no error";
  } catch (const ChannelErrorReply& e) {
    EXPECT_EQ(e.code, QStringLiteral("E1"));
    EXPECT_EQ(e.message, QStringLiteral("bad"));
  }
  EXPECT_THROW(testing::await(channel_.invokeMethod(QStringLiteral("other"))), ChannelNotImplemented);
}

TEST(ChannelValue, TypedReadsAreStrict) {
  const ChannelValue text(QStringLiteral("1"));
  EXPECT_THROW(text.toInt(), ChannelTypeError);
  EXPECT_THROW(ChannelValue(true).toString(), ChannelTypeError);
  EXPECT_THROW(ChannelValue().toMap(), ChannelTypeError);
  // 2^40 does not fit in 32 bits, so integers have to be kept at full width.
  EXPECT_EQ(ChannelValue(qint64(1) << 40).toInt(), qint64(1) << 40);
  // The one widening read among these: an integer may be read as a double.
  EXPECT_EQ(ChannelValue(2).toDouble(), 2.0);
  // The length is given because the first byte is zero and would otherwise end the string.
  EXPECT_EQ(ChannelValue(QByteArray("\x00\x01", 2)).toBytes().size(), 2);
}

}  // namespace
}  // namespace zandel

namespace zandel {
namespace {

// A value that operator[] made lives only as long as the expression: its
// contents come out by value, so a loop over them never reads a dead copy.
static_assert(!std::is_reference_v<decltype(std::declval<ChannelValue>()[QString()].toList())>);
static_assert(!std::is_reference_v<decltype(std::declval<ChannelValue>()[QString()].toMap())>);
static_assert(!std::is_reference_v<decltype(std::declval<ChannelValue>()[QString()].toString())>);
static_assert(!std::is_reference_v<decltype(std::declval<ChannelValue>()[QString()].toBytes())>);
// A named value outlives the expression, so its list can be handed out by reference without a
// copy.
static_assert(std::is_reference_v<decltype(std::declval<const ChannelValue&>().toList())>);

TEST(ChannelValueTest, ALoopOverAListReadFromAMapKeepsItsItems) {
  const ChannelValue args(ChannelMap{{QStringLiteral("items"), ChannelList{QStringLiteral("a"), QStringLiteral("b")}}});
  QStringList seen;
  for (const ChannelValue& item : args[QStringLiteral("items")].toList()) seen << item.toString();
  EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

}  // namespace
}  // namespace zandel
