/*
 * Starts a coroutine that throws after a one-millisecond timer, detaches it, and checks that the
 * installed handler receives the exception's type name, its text and the label given when it was
 * spawned.
 */
#include "services/core/async.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

namespace zandel {
namespace {

struct CommitFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

QCoro::Task<> failLater() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1);
  co_await timer;
  throw CommitFailed("after a while");
}

TEST(SpawnDetached, FailureOfAnUnawaitedTaskReachesTheHandler) {
  QString seenType, seenText, seenWhere;
  bool called = false;
  // The handler writes to this test's locals by reference, so it has to be replaced before they go
  // away; the empty handler at the end does that.
  setUncaughtAsyncErrorHandler([&](std::exception_ptr error, const QString& where) {
    seenType = exceptionTypeName(error);
    seenText = describeException(error);
    seenWhere = where;
    called = true;
  });
  spawnDetached(failLater(), QStringLiteral("test"));
  EXPECT_FALSE(called);  // it has not failed yet: the task runs on the event loop
  ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 5000));
  EXPECT_EQ(seenType, QStringLiteral("CommitFailed"));
  EXPECT_EQ(seenText, QStringLiteral("after a while"));
  EXPECT_EQ(seenWhere, QStringLiteral("test"));
  setUncaughtAsyncErrorHandler({});
}

}  // namespace
}  // namespace zandel
