// A fixture for scan runs over the scripted engine: what a run writes to
// starts afresh for each test (the preferences, the diagnostics log, the
// session marker, the welcome state), the catalogue is English, and the clock
// is the system's again afterwards.
#pragma once

#include <QTest>

#include <functional>

#include "app/app_test_env.h"
#include "app/src/engine/scripted_bridge_test.h"
#include "app/support/log_lines.h"
#include "l10n/app_localizations_ext.h"
#include "services/core/clock.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "services/settings/welcome_animation.h"
#include "support/await.h"

namespace zandel::testing {

class ScanRunTest : public ScriptedBridgeTest {
 protected:
  void SetUp() override {
    ScriptedBridgeTest::SetUp();
    AppLocalizationsX::install(AppLocalizations::resolve(QStringLiteral("en"), {}));
    DiagnosticsLog::resetForTesting();
    await(DiagnosticsLog::instance().init());
    SessionBreadcrumb::resetForTesting();
    WelcomeAnimation::resetForTesting();
  }
  void TearDown() override {
    Clock::setForTesting({});
    DiagnosticsLog::resetForTesting();
    ScriptedBridgeTest::TearDown();
  }

  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }
  QList<LogLine> log() const { return readLogLines(env.root()); }

  AppTestEnv env;
};

}  // namespace zandel::testing
