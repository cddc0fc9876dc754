// Signal waits that outlive their senders: a sender destroyed before (or right
// after) it emits never leaves the waiter suspended.
#include "services/core/signal_wait.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <memory>

#include "support/await.h"

namespace zandel {
namespace {

using testing::await;

// A wait that never ends fails here instead of hanging the test.
template <typename T>
bool ends(const QCoro::Task<T>& task) {
  return QTest::qWaitFor([&task] { return task.isReady(); }, 5000);
}

// Any signal will do: a renamed object says so.
constexpr auto kFired = &QObject::objectNameChanged;

TEST(PendingSignal, ResumesFromTheEventLoopOnceWhoeverCompletesItFirst) {
  PendingSignal pending;
  bool resumed = false;
  auto waitFor = [&]() -> QCoro::Task<> {
    auto wait = pending.wait();
    co_await std::move(wait);
    resumed = true;
  };
  auto waiter = waitFor();
  pending.complete();
  EXPECT_FALSE(resumed) << "resumed inside complete()";
  pending.complete();  // a second completion changes nothing
  ASSERT_TRUE(ends(waiter));
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(pending.isCompleted());
}

TEST(PendingSignal, AWaitAfterCompletionEndsAtOnce) {
  PendingSignal pending;
  pending.complete();
  auto late = pending.wait();
  EXPECT_TRUE(late.isReady());
}

// How the sender behaves, and what the wait must answer.
struct SenderCase {
  const char* name;
  bool emits;
  bool destroyed;
  bool expected;
};

class SignalOrGone : public ::testing::TestWithParam<SenderCase> {};

TEST_P(SignalOrGone, TellsAnEmittedSignalFromAGoneSender) {
  const SenderCase& setup = GetParam();
  auto sender = std::make_unique<QObject>();
  auto wait = signalOrGone(sender.get(), kFired);
  if (setup.emits) sender->setObjectName(QStringLiteral("fired"));
  if (setup.destroyed) sender.reset();
  // Later emissions and the sender's end change no answer given.
  if (sender) QTimer::singleShot(0, sender.get(), [&sender] { sender.reset(); });
  ASSERT_TRUE(ends(wait));
  EXPECT_EQ(await(std::move(wait)), setup.expected);
}

INSTANTIATE_TEST_SUITE_P(Senders, SignalOrGone,
                         ::testing::Values(SenderCase{"Emits", true, false, true},
                                           SenderCase{"EmitsThenGoesAtOnce", true, true, true},
                                           SenderCase{"GoesWithoutEmitting", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SignalOrGoneOfNothing, IsFalseAtOnce) {
  auto wait = signalOrGone(static_cast<QObject*>(nullptr), kFired);
  ASSERT_TRUE(wait.isReady());
  EXPECT_FALSE(await(std::move(wait)));
}

TEST(WaitUntilDestroyed, EndsWhenTheObjectGoesAndNotBefore) {
  auto object = std::make_unique<QObject>();
  auto wait = waitUntilDestroyed(object.get());
  QCoreApplication::processEvents();
  EXPECT_FALSE(wait.isReady());
  object.reset();
  EXPECT_TRUE(ends(wait));
}

}  // namespace
}  // namespace zandel
