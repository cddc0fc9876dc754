/*
 * Checks how an exception becomes a message for the user and a line in the diagnostics log. The
 * fixture starts a fresh log for each test inside a test environment, the helpers under test write
 * to it, and the second test reads the lines back from the environment's root.
 */
#include "utils/friendly_error.h"

#include <gtest/gtest.h>

#include <QFileDevice>

#include "app/app_test_env.h"
#include "app/support/log_lines.h"
#include "l10n/app_localizations_ext.h"
#include "services/diagnostics/diagnostics_log.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::await;

class FriendlyErrorTest : public ::testing::Test {
 protected:
  // The log is one shared instance, so it is reset before init; lines from an earlier test would
  // upset the count of errors.
  void SetUp() override {
    DiagnosticsLog::resetForTesting();
    await(DiagnosticsLog::instance().init());
  }
  // Runs before env_ is destroyed, so the log is let go while its environment still exists.
  void TearDown() override { DiagnosticsLog::resetForTesting(); }
  static std::exception_ptr failure(const char* text) { return std::make_exception_ptr(std::runtime_error(text)); }
  AppTestEnv env_;
};

TEST_F(FriendlyErrorTest, NetworkWordsInAnyCaseGiveTheNetworkMessage) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  struct Case {
    const char* text;
    bool network;
  };
  const Case cases[] = {
      {"Connection refused", true},
      {"operation TIMED OUT", true},
      {"socket closed", true},
      {"request timeout", true},
      {"Network unreachable", true},
      {"ghost in the machine", true},  // "host" inside a longer word still counts
      {"Permission denied: C:/Photos/a.jpg", false},
      {"disk full", false},
  };
  // The text alone decides, as each case is the same runtime_error.
  for (const Case& c : cases) {
    EXPECT_EQ(friendlyError(failure(c.text), QStringLiteral("scan")),
              c.network ? l10n.commonErrorNetwork() : l10n.commonErrorGeneric())
        << c.text;
  }
}

TEST_F(FriendlyErrorTest, LogsUiErrorWithTheWhereTag) {
  friendlyError(failure("disk full"), QStringLiteral("diagnostics_save"));
  reportUnshownError(failure("too late"), QStringLiteral("commit"));
  QList<testing::LogLine> errors;
  // Other events may be in the log too, so only ui_error lines are kept.
  for (const auto& line : testing::readLogLines(env_.root())) {
    if (line.event == QLatin1String("ui_error")) errors << line;
  }
  // Must stop here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[0].level, QStringLiteral("error"));
  EXPECT_EQ(errors[0].fieldOrder,
            (QStringList{QStringLiteral("errorType"), QStringLiteral("error"), QStringLiteral("where")}));
  // The type is logged without its std:: prefix.
  EXPECT_EQ(errors[0].fields.value(QStringLiteral("errorType")), QStringLiteral("runtime_error"));
  EXPECT_EQ(errors[0].fields.value(QStringLiteral("where")), QStringLiteral("diagnostics_save"));
  // Only reportUnshownError is checked for this mark; it tells an error nobody saw from one that
  // was shown.
  EXPECT_EQ(errors[1].fields.value(QStringLiteral("unmounted")), true);
  EXPECT_EQ(errors[1].fields.value(QStringLiteral("where")), QStringLiteral("commit"));
}

}  // namespace
}  // namespace zandel
