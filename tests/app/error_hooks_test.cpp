/*
 * Checks three ways an error reaches the diagnostics log: a critical Qt message, an exception
 * thrown while an event is delivered, and a detached task that fails. The fixture opens the log,
 * installs a recording message handler and then the application's hooks over it, so the tests see
 * both the log lines and what is passed on.
 */
#include "error_hooks.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include "app/app_test_env.h"
#include "app/support/log_lines.h"
#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "support/await.h"
#include "zandel_application.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::await;
using testing::findEvent;
using testing::readLogLines;

// What reached the message handler installed before ours, and whether the
// log already held the framework error at that moment.
struct Earlier {
  // Static because a Qt message handler is a plain function without an object. SetUp clears these
  // values for each test.
  static inline QStringList messages;
  static inline bool loggedFirst = false;
  static inline QString root;
  static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    messages << message;
    // Only the first message is examined. If the log file already holds its text at this moment,
    // logging came before the handing on.
    if (messages.size() == 1)
      loggedFirst = findEvent(readLogLines(root), QStringLiteral("framework_error"))
                        .fields.value(QStringLiteral("error"))
                        .toString() == message;
  }
};

class ErrorHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DiagnosticsLog::resetForTesting();
    await(DiagnosticsLog::instance().init());
    Earlier::messages.clear();
    Earlier::loggedFirst = false;
    Earlier::root = env_.root();
    // Must come before installErrorHandlers(), which hands messages on to the handler it finds in
    // place.
    qInstallMessageHandler(Earlier::handler);
    installErrorHandlers();
  }
  void TearDown() override {
    qInstallMessageHandler(nullptr);
    setUncaughtAsyncErrorHandler({});
    DiagnosticsLog::resetForTesting();
  }
  AppTestEnv env_;
};

TEST_F(ErrorHooksTest, CriticalMessageIsLoggedThenHandedToTheEarlierHandler) {
  qCritical("painter not active");
  qWarning("only a warning");

  const auto lines = readLogLines(env_.root());
  const auto line = findEvent(lines, QStringLiteral("framework_error"));
  EXPECT_EQ(line.level, QStringLiteral("error"));
  EXPECT_EQ(line.fieldOrder,
            (QStringList{QStringLiteral("errorType"), QStringLiteral("error"), QStringLiteral("library"),
                         QStringLiteral("context"), QStringLiteral("silent")}));
  EXPECT_EQ(line.fields.value(QStringLiteral("errorType")), QStringLiteral("QtCriticalMsg"));
  EXPECT_EQ(line.fields.value(QStringLiteral("error")), QStringLiteral("painter not active"));
  // Qt's category name for messages sent without a category of their own.
  EXPECT_EQ(line.fields.value(QStringLiteral("library")), QStringLiteral("default"));
  EXPECT_EQ(line.fields.value(QStringLiteral("silent")), false);
  EXPECT_EQ(Earlier::messages, (QStringList{QStringLiteral("painter not active"), QStringLiteral("only a warning")}));
  EXPECT_TRUE(Earlier::loggedFirst);
  // Warnings are passed on, not logged.
  int frameworkErrors = 0;
  // Each comparison adds 0 or 1. The warning passed through the same hook, so a total of 1 shows
  // it was not logged.
  for (const auto& l : lines) frameworkErrors += l.event == QLatin1String("framework_error");
  EXPECT_EQ(frameworkErrors, 1);
}

TEST_F(ErrorHooksTest, ExceptionFromAnEventHandlerIsReportedWithWhatWasHappening) {
  QObject receiver;
  receiver.setObjectName(QStringLiteral("review.grid"));
  QEvent paint(QEvent::Paint);
  // The callable stands for the real delivery. Its exception must stop here, and the event then
  // counts as not handled.
  const bool handled =
      ZandelApplication::deliverGuarded(&receiver, &paint, []() -> bool { throw std::logic_error("layout loop"); });
  EXPECT_FALSE(handled);
  const auto line = findEvent(readLogLines(env_.root()), QStringLiteral("framework_error"));
  EXPECT_EQ(line.fields.value(QStringLiteral("errorType")), QStringLiteral("logic_error"));
  EXPECT_EQ(line.fields.value(QStringLiteral("error")), QStringLiteral("layout loop"));
  // Built from the event type, the receiver's class and its object name.
  EXPECT_EQ(line.fields.value(QStringLiteral("context")),
            QStringLiteral("while handling Paint for QObject review.grid"));
  // Without an exception the callable's own result is passed through.
  EXPECT_TRUE(ZandelApplication::deliverGuarded(&receiver, &paint, [] { return true; }));
}

// The task fails before it ever suspends, so the log can be read at once without running the event
// loop.
TEST_F(ErrorHooksTest, FailedDetachedTaskIsLoggedAsUncaught) {
  spawnDetached([]() -> QCoro::Task<> {
    throw std::runtime_error("nobody waited");
    co_return;
  }());
  const auto line = findEvent(readLogLines(env_.root()), QStringLiteral("uncaught_async_error"));
  EXPECT_EQ(line.level, QStringLiteral("error"));
  EXPECT_EQ(line.fields.value(QStringLiteral("error")), QStringLiteral("nobody waited"));
  EXPECT_EQ(line.fieldOrder, (QStringList{QStringLiteral("errorType"), QStringLiteral("error")}));
}

}  // namespace
}  // namespace zandel
