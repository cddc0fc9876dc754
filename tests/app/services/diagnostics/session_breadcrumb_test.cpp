/*
 * Follows the marker file that tells a later run whether the previous one ended cleanly. Starting
 * the breadcrumb reads a leftover marker, logs a warning about it and writes a new one; phase
 * changes update the marker and a clean shutdown deletes it. The tests play several runs in one
 * process by resetting the singletons over the same folder. They then look at the marker, at the
 * previous session held in memory and at the log file.
 */
#include "services/diagnostics/session_breadcrumb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/app_test_env.h"
#include "services/diagnostics/diagnostics_log.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::readFileBytes;
using testing::writeFileBytes;
using namespace std::chrono;

class SessionBreadcrumbTest : public ::testing::Test {
 protected:
  void SetUp() override { startProcess(); }
  void TearDown() override {
    // Restores the real clock for tests that fix it, also when one of them stops early.
    Clock::setForTesting({});
    DiagnosticsLog::resetForTesting();
    SessionBreadcrumb::resetForTesting();
  }

  // A new run of the application: fresh singletons over the same folder.
  void startProcess() {
    DiagnosticsLog::resetForTesting();
    SessionBreadcrumb::resetForTesting();
    AppTestEnv::restartServices();
    // The log must be ready first: entries made before its init wait in memory, and logHas() would
    // not find them in the file.
    QCoro::waitFor(DiagnosticsLog::instance().init());
  }
  // Looked up on each call instead of being stored, because startProcess() resets the instance
  // between runs.
  SessionBreadcrumb& crumb() { return SessionBreadcrumb::instance(); }
  QString markerPath() const { return env_.filePath(QStringLiteral("logs/session.json")); }
  // A missing or broken file gives an empty object, so a check on a value then fails instead of
  // crashing.
  QJsonObject marker() const { return QJsonDocument::fromJson(readFileBytes(markerPath())).object(); }
  QStringList logLines() const {
    return QString::fromUtf8(readFileBytes(env_.filePath(QStringLiteral("logs/zandel.log"))))
        .split(u'\n', Qt::SkipEmptyParts);
  }
  // Searches the whole file, including lines from earlier runs within the same test, as the log
  // survives startProcess().
  bool logHas(const QString& text) const {
    for (const QString& line : logLines()) {
      if (line.contains(text)) return true;
    }
    return false;
  }

  AppTestEnv env_;
};

TEST_F(SessionBreadcrumbTest, FirstRunWritesAStartingMarkerAndNoWarning) {
  QCoro::waitFor(crumb().start());
  EXPECT_FALSE(crumb().previous().has_value());
  EXPECT_FALSE(logHas(QStringLiteral("previous_session_unclean")));
  const QByteArray raw = readFileBytes(markerPath());
  // Checked on the raw bytes because QJsonObject sorts its keys and would hide the written order.
  EXPECT_TRUE(raw.startsWith(R"({"sessionId":")"));
  EXPECT_FALSE(raw.endsWith('\n'));
  EXPECT_EQ(marker().value(QStringLiteral("phase")).toString(), QStringLiteral("starting"));
  EXPECT_FALSE(marker().contains(QStringLiteral("lastEvent")));
  // Seven keys without "lastEvent"; the next test sees eight once an event has been given.
  EXPECT_EQ(marker().keys().size(), 7);
}

TEST_F(SessionBreadcrumbTest, RunKilledWhileScanningIsReportedAtTheNextStart) {
  QCoro::waitFor(crumb().start());
  QCoro::waitFor(crumb().setPhase(SessionPhase::scanning, QStringLiteral("scan_start")));
  // Read now, because the next start() overwrites the marker that holds it.
  const QString startedAt = marker().value(QStringLiteral("startedAt")).toString();

  startProcess();  // the old run never marked a clean shutdown
  QCoro::waitFor(crumb().start());

  ASSERT_TRUE(crumb().previous().has_value());
  EXPECT_EQ(crumb().previous()->size(), 8);
  EXPECT_EQ(crumb().previous()->first().first, QStringLiteral("sessionId"));
  EXPECT_EQ(crumb().previous()->last().first, QStringLiteral("lastEvent"));
  EXPECT_TRUE(logHas(QStringLiteral(R"("lvl":"warn","sid")")));
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"previous_session_unclean","f":{"phase":"scanning","startedAt":"%1",)"
                                    R"("version":null,"lastEvent":"scan_start"}})")
                         .arg(startedAt)));
  // The leftover has been replaced by the new run's own marker.
  EXPECT_EQ(marker().value(QStringLiteral("phase")).toString(), QStringLiteral("starting"));
}

TEST_F(SessionBreadcrumbTest, LeftOverFileThatIsNotAnObject) {
  struct Case {
    const char* name;
    QByteArray contents;
    bool previousPresent;
    const char* loggedFields;
  };
  // Both leftovers cause a warning. A valid array counts as no previous session and logs null
  // throughout, while broken JSON yields a placeholder session with a note and the phase
  // "unknown". The differing phases keep the second case from matching the first one's log line.
  const Case cases[] = {
      {"valid JSON, not an object", "[1]", false,
       R"("f":{"phase":null,"startedAt":null,"version":null,"lastEvent":null})"},
      {"invalid JSON", "{\"phase\":", true,
       R"("f":{"phase":"unknown","startedAt":null,"version":null,"lastEvent":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is written after the restart and before start(), which is the only moment when it
    // is taken for a leftover.
    startProcess();
    writeFileBytes(markerPath(), c.contents);
    QCoro::waitFor(crumb().start());
    EXPECT_EQ(crumb().previous().has_value(), c.previousPresent);
    if (c.previousPresent) {
      EXPECT_EQ(crumb().previousValue(QStringLiteral("note")).toString(), QStringLiteral("breadcrumb unreadable"));
    }
    EXPECT_TRUE(logHas(QString::fromLatin1(c.loggedFields)));
  }
}

TEST_F(SessionBreadcrumbTest, CleanShutdownDeletesTheMarkerAndLogsWholeSecondsOfUptime) {
  const auto t0 = system_clock::time_point(seconds(1'800'000'000));
  Clock::setForTesting([t0] { return t0; });
  QCoro::waitFor(crumb().start());
  QCoro::waitFor(crumb().setPhase(SessionPhase::reviewing, QStringLiteral("review_opened")));
  // 59.9 seconds later. Uptime is cut to whole seconds, so 59 is logged and not 60.
  Clock::setForTesting([t0] { return t0 + milliseconds(59'900); });
  QCoro::waitFor(crumb().markCleanShutdown());
  EXPECT_FALSE(QFile::exists(markerPath()));
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"session_end","f":{"uptimeSeconds":59,"phase":"reviewing"}})")));

  // Coming back after a pause writes the marker again, without a last event.
  QCoro::waitFor(crumb().setPhase(crumb().phase()));
  EXPECT_EQ(marker().value(QStringLiteral("phase")).toString(), QStringLiteral("reviewing"));
  EXPECT_FALSE(marker().contains(QStringLiteral("lastEvent")));
}

TEST_F(SessionBreadcrumbTest, InactiveBreadcrumbOnlyRemembersThePhase) {
  // start() was never called, so the phase is kept in memory only and no marker is written.
  QCoro::waitFor(crumb().setPhase(SessionPhase::committing, QStringLiteral("commit_start")));
  EXPECT_EQ(crumb().phase(), SessionPhase::committing);
  EXPECT_FALSE(QFile::exists(markerPath()));
  QCoro::waitFor(crumb().markCleanShutdown());
  // The shutdown entry is logged even without a marker and uses the remembered phase.
  EXPECT_TRUE(logHas(QStringLiteral(R"("phase":"committing"})")));
}

}  // namespace
}  // namespace zandel
