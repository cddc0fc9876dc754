/*
 * Exercises the diagnostics report from end to end: building its text, naming it, saving it to a
 * chosen path and staging it for sharing. Tests prepare files in the environment's logs folder,
 * start the log and breadcrumb singletons where needed, and then read the report back as lines.
 * Layout checks go by fixed line positions, so a line added to the report head shifts the later
 * expectations. The singletons are shared by the whole process, hence the fixture resets them
 * before and after each of its tests.
 */
#include "services/diagnostics/diagnostics_bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/app_test_env.h"
#include "app/support/log_lines.h"
#include "l10n/app_localizations_ext.h"
#include "services/core/clock.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::await;

class DiagnosticsBundleTest : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }
  void TearDown() override { restart(); }
  // Runs on both sides of a test, while env_ is alive. Neither the log nor the breadcrumb is
  // initialized here, so a test sees the uninitialized state unless it calls init() and start()
  // itself.
  static void restart() {
    DiagnosticsLog::resetForTesting();
    SessionBreadcrumb::resetForTesting();
    AppTestEnv::restartServices();
  }
  // Checks for the closing line feed and drops it before splitting. Otherwise split() would yield
  // an extra empty string at the end and positions counted from the end would be off by one.
  QStringList reportLines() {
    QString text = await(DiagnosticsBundle::build());
    EXPECT_TRUE(text.endsWith(u'\n'));
    text.chop(1);
    return text.split(u'\n');
  }
  QString logsPath(const QString& name) const { return env_.filePath(QStringLiteral("logs/") + name); }

  AppTestEnv env_;
};

TEST_F(DiagnosticsBundleTest, WithoutALogTheReportEndsWithTheNoEntriesLines) {
  const QStringList lines = reportLines();
  ASSERT_GE(lines.size(), 19);
  EXPECT_EQ(lines[0], QStringLiteral("Zandel diagnostics report"));
  EXPECT_EQ(lines[1], QString(29, u'='));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Generated:     ")));
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral("Z (UTC)")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("App version:   ")));
  EXPECT_TRUE(lines[3].endsWith(u')'));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Commit:        ")));
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Platform:      ")));
  EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Locale:        ")));
  EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Processors:    ")));
  // init() has not run, so there is no install id yet, while the session id on the next line
  // exists already.
  EXPECT_EQ(lines[8], QStringLiteral("Install id:    uninitialized"));
  EXPECT_EQ(lines[9], QStringLiteral("Session id:    ") + DiagnosticsLog::instance().sessionId());
  EXPECT_EQ(lines[10], QString());
  EXPECT_EQ(lines[11], QStringLiteral("File and folder paths in this report are replaced with a one-way"));
  EXPECT_EQ(lines[15], QStringLiteral("this file."));
  EXPECT_EQ(lines[16], QString());
  EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("-- Log ") + QString(55, u'-'),
                                                      QStringLiteral("(no log entries recorded yet)")}));
}

TEST_F(DiagnosticsBundleTest, PreviousSessionThenBothLogFilesRotatedFirst) {
  testing::writeFileBytes(logsPath(QStringLiteral("session.json")),
                          R"({"sessionId":"0badc0de","phase":"committing","lastEvent":null})");
  testing::writeFileBytes(logsPath(QStringLiteral("zandel.1.log")), "older line\n");
  // The log goes first, then start() picks up the session.json written above as the previous
  // session. Reversing the preparation would leave nothing to report.
  await(DiagnosticsLog::instance().init());
  await(SessionBreadcrumb::instance().start());
  const QByteArray current = testing::readFileBytes(logsPath(QStringLiteral("zandel.log")));

  const QStringList lines = reportLines();
  const QString text = lines.join(u'\n');
  const qsizetype previous =
      lines.indexOf(QStringLiteral("-- Previous session ended unexpectedly ") + QString(24, u'-'));
  // The optional section directly follows the blank line at index 16. When it is absent, the log
  // section takes its place.
  ASSERT_EQ(previous, 17);
  EXPECT_EQ(lines.mid(18, 4), (QStringList{QStringLiteral("sessionId: 0badc0de"), QStringLiteral("phase: committing"),
                                           QStringLiteral("lastEvent: null"), QString()}));
  const QString rotatedHeading = QStringLiteral("-- Log: zandel.1.log ") + QString(28, u'-');
  const QString currentHeading = QStringLiteral("-- Log: zandel.log ") + QString(28, u'-');
  // The prefix has 19 characters and is followed by 28 dashes. The dash count is fixed rather than
  // padded to a width, so the rotated heading is two characters longer.
  EXPECT_EQ(currentHeading.size(), 47);
  ASSERT_EQ(lines[22], rotatedHeading);
  // The file's own line feed ends "older line", and two more line feeds give the two empty strings
  // before the next heading at index 26.
  EXPECT_EQ(lines.mid(23, 3), (QStringList{QStringLiteral("older line"), QString(), QString()}));
  EXPECT_EQ(lines[26], currentHeading);
  EXPECT_TRUE(text.contains(currentHeading + u'\n' + QString::fromUtf8(current) + u'\n'));
  EXPECT_EQ(lines[8], QStringLiteral("Install id:    ") + DiagnosticsLog::instance().installId());

  SessionBreadcrumb::instance().clearPrevious();
  EXPECT_FALSE(await(DiagnosticsBundle::build()).contains(QStringLiteral("Previous session")));
}

TEST(DiagnosticsBundleNameTest, UsesLocalDateAndTimeWithLeadingZeros) {
  // Seconds are dropped, not rounded: 07:05:59 gives 0705.
  EXPECT_EQ(DiagnosticsBundle::suggestedFileName(QDateTime(QDate(2026, 3, 9), QTime(7, 5, 59))),
            QStringLiteral("zandel-diagnostics-20260309-0705.txt"));
  EXPECT_EQ(DiagnosticsBundle::suggestedFileName(QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
            QStringLiteral("zandel-diagnostics-20261231-2359.txt"));
}

// The name of a saved or shared report is made at the services' clock.
TEST(DiagnosticsBundleNameTest, NowIsTheServicesClock) {
  const qint64 local = QDateTime(QDate(2026, 3, 9), QTime(7, 5, 59)).toMSecsSinceEpoch();
  // The local time is turned into an instant and the name turns it back into local time, so the
  // expected text holds in whichever time zone the test runs.
  Clock::setForTesting([local] { return Clock::TimePoint(std::chrono::milliseconds(local)); });
  const QString name = DiagnosticsBundle::suggestedFileName();
  // Restored before the check, so that later tests get the real clock even if the name is wrong.
  Clock::setForTesting({});
  EXPECT_EQ(name.toStdString(), "zandel-diagnostics-20260309-0705.txt");
}

TEST_F(DiagnosticsBundleTest, SavingLogsTheReportLengthInCharacters) {
  await(DiagnosticsLog::instance().init());
  // Non-ASCII text in the log makes the file longer in bytes than in characters.
  DiagnosticsLog::instance().event(QStringLiteral("note"), {{QStringLiteral("text"), QStringLiteral("größe ✓")}});
  // The test creates neither "out" nor "nested"; saveTo() has to make the missing parent folders.
  const QString target = env_.filePath(QStringLiteral("out/nested/report.txt"));
  EXPECT_EQ(await(DiagnosticsBundle::saveTo(target)), target);

  const QByteArray saved = testing::readFileBytes(target);
  const auto line = testing::findEvent(testing::readLogLines(env_.root()), QStringLiteral("diagnostics_saved"));
  const qint64 bytesField = line.fields.value(QStringLiteral("bytes")).toInteger();
  EXPECT_EQ(bytesField, QString::fromUtf8(saved).size());
  // The two German letters take two bytes each in UTF-8 and the check mark three, yet each counts
  // as one character. The file is thus at least four bytes longer than the logged figure.
  EXPECT_GT(saved.size(), bytesField);
}

TEST_F(DiagnosticsBundleTest, StagingKeepsOnlyTheNewestReportAndClearingRemovesIt) {
  await(DiagnosticsLog::instance().init());
  const QString folder = DiagnosticsBundle::stagingDirectory();
  EXPECT_EQ(folder, logsPath(QStringLiteral("share")));
  testing::writeFileBytes(QDir(folder).filePath(QStringLiteral("zandel-diagnostics-20000101-0000.txt")), "old");

  const QString staged = await(DiagnosticsBundle::stageForSharing(AppLocalizationsX::l10n()));
  // Exactly one file may be left, which shows that staging removed the older report planted above.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(staged).fileName()});
  EXPECT_TRUE(QFileInfo(staged).fileName().startsWith(QStringLiteral("zandel-diagnostics-")));

  await(DiagnosticsBundle::clearStaged());
  EXPECT_FALSE(QFileInfo::exists(folder));
  // The folder is already gone at this point, and clearing again must be harmless.
  EXPECT_NO_THROW(await(DiagnosticsBundle::clearStaged()));
}

TEST_F(DiagnosticsBundleTest, SavingWhereNoFolderCanBeMadeFails) {
  // A regular file stands where the parent folder would have to be, so creating that folder is
  // bound to fail.
  const QString blocker = env_.filePath(QStringLiteral("plain-file"));
  testing::writeFileBytes(blocker, "x");
  EXPECT_THROW(await(DiagnosticsBundle::saveTo(blocker + QStringLiteral("/report.txt"))), std::runtime_error);
}

}  // namespace
}  // namespace zandel
