/*
 * Checks the event log by writing through its singleton and reading the resulting files back as
 * text. The tests cover the JSON shape of a line, the limits on fields, lines and stack traces,
 * rotation into a second file, and the life cycle from buffering before init to clearing. After a
 * successful init the first entry is a session header, so a test's own events start at index 1 in
 * a fresh file. Calling resetForTesting() stands for the end of a process: files and preferences
 * stay, the state in memory goes.
 */
#include "services/diagnostics/diagnostics_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "app/app_test_env.h"
#include "services/storage/app_paths.h"
#include "services/core/clock.h"
#include "services/storage/preferences_store.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::readFileBytes;
using testing::writeFileBytes;

class DiagnosticsLogTest : public ::testing::Test {
 protected:
  // Only the log is reset here. A test that replaces the clock has to restore it itself.
  void SetUp() override { DiagnosticsLog::resetForTesting(); }
  void TearDown() override { DiagnosticsLog::resetForTesting(); }

  DiagnosticsLog& log() { return DiagnosticsLog::instance(); }
  void init() { QCoro::waitFor(log().init()); }
  QString logPath(const char* name = "zandel.log") const { return env_.filePath(QStringLiteral("logs/") + name); }
  // An empty or missing file gives an empty list, because splitting an empty string would give one
  // empty line and spoil the counts.
  QStringList lines(const char* name = "zandel.log") const {
    QString text = QString::fromUtf8(readFileBytes(logPath(name)));
    if (text.endsWith(u'\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
  }
  // The text after the common prefix, from "ev" on.
  static QString tail(const QString& line) { return line.mid(line.indexOf(QLatin1String("\"ev\""))); }

  AppTestEnv env_;
};

TEST_F(DiagnosticsLogTest, LineHasKeysInOrderAndFieldsKeepTheirTypes) {
  init();
  log().event(QStringLiteral("plain"), {});
  log().event(QStringLiteral("typed"), {{QStringLiteral("z"), QVariant()},
                                        {QStringLiteral("count"), qint64(3)},
                                        {QStringLiteral("ratio"), 0.5},
                                        {QStringLiteral("whole"), 1.0},
                                        {QStringLiteral("ok"), true},
                                        {QStringLiteral("list"), QVariantList{1, 2}},
                                        {QStringLiteral("text"), QStringLiteral("Grüße \"x\"\n")}});
  log().warn(QStringLiteral("careful"), {});
  const QStringList all = lines();
  // One header and three events.
  ASSERT_EQ(all.size(), 4);
  // Accepts three or six fractional digits, as clocks differ in resolution between platforms. The
  // eight hexadecimal digits are the session id.
  static const QRegularExpression prefix(
      QStringLiteral(R"(^\{"ts":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z","lvl":"info","sid":"[0-9a-f]{8}",)"));
  EXPECT_TRUE(prefix.match(all[1]).hasMatch()) << all[1].toStdString();
  EXPECT_EQ(tail(all[1]), QStringLiteral(R"("ev":"plain"})"));
  // Fields keep the order of the call, with "z" ahead of "count". An invalid QVariant becomes
  // null, 1.0 keeps its decimal point so that it still reads as a floating-point value, and a list
  // is written as text, not as a JSON array.
  EXPECT_EQ(tail(all[2]), QStringLiteral(R"("ev":"typed","f":{"z":null,"count":3,"ratio":0.5,"whole":1.0,"ok":true,)"
                                         R"("list":"[1, 2]","text":"Grüße \"x\"\n"}})"));
  EXPECT_TRUE(all[3].contains(QLatin1String(R"("lvl":"warn")")));
}

TEST_F(DiagnosticsLogTest, FieldTextIsCutAfter400Characters) {
  init();
  log().event(QStringLiteral("cut"),
              {{QStringLiteral("a"), QString(400, u'x')}, {QStringLiteral("b"), QString(401, u'y')}});
  // Parsing the line first means that the lengths are compared on the plain values, without quotes
  // or escapes.
  const QJsonObject f = QJsonDocument::fromJson(lines().last().toUtf8()).object().value(QStringLiteral("f")).toObject();
  EXPECT_EQ(f.value(QStringLiteral("a")).toString(), QString(400, u'x'));
  // The three dots come on top of the limit, so a cut value is 403 characters long.
  EXPECT_EQ(f.value(QStringLiteral("b")).toString(), QString(400, u'y') + QStringLiteral("..."));
}

TEST_F(DiagnosticsLogTest, UnencodableFieldGivesTheFallbackLine) {
  init();
  // JSON has no form for infinity. The event name survives and the whole field map is replaced by
  // the marker.
  log().event(QStringLiteral("bad"), {{QStringLiteral("x"), std::numeric_limits<double>::infinity()}});
  EXPECT_EQ(tail(lines().last()), QStringLiteral(R"("ev":"bad","f":{"_encodeFailed":true}})"));
}

TEST_F(DiagnosticsLogTest, LongLinesAreCutAt3500Characters) {
  init();
  // Line length = prefix + field text; find the field length that gives an exact total.
  log().event(QStringLiteral("probe"), {{QStringLiteral("v"), QString()}});
  // Length with an empty "v" field. Whatever is appended after that field adds to this figure one
  // for one.
  const int base = static_cast<int>(lines().last().size());
  const auto fieldsOf = [](int extra) {
    LogFields fields;
    int remaining = extra;
    for (int i = 0; remaining > 0; ++i) {
      // Each extra field adds `,"kN":"` + text + `"`.
      const QString key = QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0'));
      // A key such as k00 has three characters, and the comma, colon and four quotes make six
      // more, so each field costs 9 before its text.
      const int overhead = static_cast<int>(key.size()) + 6;
      // Text stops at 400 so that the limit per field does not interfere; a full field thus adds
      // 409 characters. The exact total is met only if the last remainder is at least 9, since a
      // smaller one would overshoot.
      const int text = std::min(400, remaining - overhead);
      fields.append({key, QString(std::max(0, text), u'z')});
      remaining -= overhead + std::max(0, text);
    }
    return fields;
  };
  // 3500 is the longest line kept whole, and one character more triggers the cut.
  for (int target : {3500, 3501}) {
    LogFields fields{{QStringLiteral("v"), QString()}};
    fields += fieldsOf(target - base);
    log().event(QStringLiteral("probe"), fields);
    const QString line = lines().last();
    if (target == 3500) {
      EXPECT_EQ(line.size(), 3500);
      EXPECT_TRUE(line.endsWith(QLatin1String("\"}}")));
    } else {
      // The closing tail is 12 characters long, so 3480 characters of the line stand before it. A
      // cut line ends up shorter than the limit, not exactly at it.
      EXPECT_EQ(line.size(), 3492);
      EXPECT_TRUE(line.endsWith(QLatin1String("...\",\"_t\":1}")));
    }
  }
}

TEST_F(DiagnosticsLogTest, ErrorDescribesTheFailureThenTheCallersFields) {
  init();
  QStringList stack;
  // One frame more than the 24 that are kept. They are joined with blank lines between them, which
  // must not count as frames.
  for (int i = 1; i <= 25; ++i) stack << QStringLiteral("#%1 frame").arg(i);
  try {
    throw std::runtime_error("disk full");
  } catch (...) {
    log().error(
        QStringLiteral("commit_failed"), std::current_exception(), stack.join(QStringLiteral("\n\n")),
        {{QStringLiteral("where"), QStringLiteral("commit")}, {QStringLiteral("error"), QStringLiteral("mine")}});
  }
  const QString line = lines().last();
  EXPECT_TRUE(line.contains(QLatin1String(R"("lvl":"error")")));
  // The caller's "error" replaces the text "disk full" but stays in the original position, whereas
  // the new key "where" goes to the end. The type name appears without its namespace.
  EXPECT_TRUE(line.contains(QLatin1String(R"("f":{"errorType":"runtime_error","error":"mine","stack":"#1 frame | )")))
      << line.toStdString();
  EXPECT_TRUE(line.contains(QLatin1String(R"(#24 frame | ...+1 more","where":"commit"})")));
}

TEST(DiagnosticsLogStack, TwentyFourLinesAreKeptWhole) {
  QStringList stack;
  for (int i = 1; i <= 24; ++i) stack << QStringLiteral("f%1").arg(i);
  // The trailing line feed and the line of spaces are ignored; if they counted, the 24 frames
  // would exceed the limit.
  EXPECT_EQ(DiagnosticsLog::condenseStackTrace(stack.join(u'\n') + QStringLiteral("\n  \n")), stack.join(" | "));
  // Six more make 30, so 24 are kept and the rest is reported as +6.
  stack.append(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e"), QStringLiteral("g")});
  EXPECT_TRUE(DiagnosticsLog::condenseStackTrace(stack.join(u'\n')).endsWith(QLatin1String("f24 | ...+6 more")));
}

TEST_F(DiagnosticsLogTest, RotatesOnlyWhenTheLimitWouldBeExceeded) {
  // A fixed clock keeps every line the same length.
  Clock::setForTesting([] { return Clock::TimePoint(std::chrono::seconds(1'800'000'000)); });
  // One MiB, 1024 times 1024 bytes.
  constexpr qint64 kLimit = 1'048'576;
  init();
  // Nothing but the header has been written so far. Measuring it and one event avoids hard-coded
  // lengths.
  const qint64 header = QFileInfo(logPath()).size();
  log().event(QStringLiteral("x"), {});
  const qint64 line = QFileInfo(logPath()).size() - header;  // with its line feed

  // Restart with a file that the header and one line fill exactly to the limit.
  DiagnosticsLog::resetForTesting();
  // init() appends its header to the existing file, so the sum is (limit - header - line) + header
  // + line, which is exactly the limit.
  QFile::resize(logPath(), kLimit - header - line);
  writeFileBytes(logPath("zandel.1.log"), "old rotated\n");
  init();
  log().event(QStringLiteral("x"), {});
  // A full file is still allowed, and the earlier rotated file is untouched.
  EXPECT_EQ(QFileInfo(logPath()).size(), kLimit);
  EXPECT_EQ(readFileBytes(logPath("zandel.1.log")), QByteArray("old rotated\n"));

  // This line no longer fits. The full file replaces the old rotated one, and the new file starts
  // with this line alone, without another header.
  log().event(QStringLiteral("x"), {});
  EXPECT_EQ(QFileInfo(logPath("zandel.1.log")).size(), kLimit);
  EXPECT_EQ(QFileInfo(logPath()).size(), line);
  ASSERT_EQ(log().logFiles().size(), 2);
  // Files are listed from oldest to newest, and the size below is the sum of both.
  EXPECT_EQ(log().logFiles().first().fileName(), QStringLiteral("zandel.1.log"));
  EXPECT_EQ(log().currentSizeBytes(), kLimit + line);
  Clock::setForTesting({});
}

TEST_F(DiagnosticsLogTest, EventsBeforeInitFollowTheHeaderAndOnly200AreKept) {
  // Events 0 to 199 fill the buffer and number 200 is dropped, so the earliest events win over the
  // latest.
  for (int i = 0; i < 201; ++i) log().event(QStringLiteral("early"), {{QStringLiteral("i"), i}});
  EXPECT_FALSE(QFile::exists(logPath()));
  init();
  const QStringList all = lines();
  // The header plus the 200 buffered events. The header comes first although the events were
  // logged before it.
  ASSERT_EQ(all.size(), 201);
  EXPECT_TRUE(all[0].contains(QLatin1String(R"("ev":"session_start","f":{"version":)")));
  EXPECT_TRUE(all[1].endsWith(QLatin1String(R"("f":{"i":0}})")));
  EXPECT_TRUE(all[200].endsWith(QLatin1String(R"("f":{"i":199}})")));
}

TEST_F(DiagnosticsLogTest, HeaderCarriesTheInstallIdKeptInPreferences) {
  init();
  const QString installId = log().installId();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(installId).hasMatch());
  PreferencesStore* store = QCoro::waitFor(PreferencesStore::obtain());
  EXPECT_EQ(store->getString(QStringLiteral("diagnostics.installId")), installId);
  // The salt is created along with the install id. value_or() turns a missing entry into a length
  // of 0, which fails the check instead of throwing.
  EXPECT_EQ(store->getString(QStringLiteral("diagnostics.pathSalt")).value_or(QString()).size(), 32);
  const QJsonObject f =
      QJsonDocument::fromJson(lines().first().toUtf8()).object().value(QStringLiteral("f")).toObject();
  EXPECT_EQ(f.keys().size(), 8);
  EXPECT_EQ(f.value(QStringLiteral("installId")).toString(), installId);
  EXPECT_TRUE(f.value(QStringLiteral("cores")).isDouble());

  // A second init changes nothing; a new process keeps the install id.
  init();
  // Still only the header, so repeating init() does not write a second one.
  EXPECT_EQ(lines().size(), 1);
  DiagnosticsLog::resetForTesting();
  init();
  EXPECT_EQ(log().installId(), installId);
}

TEST_F(DiagnosticsLogTest, InitWithoutALogFolderSwitchesTheLogOff) {
  // A regular file named "logs" blocks the folder. Both the buffered event and the later one must
  // then be discarded without an error reaching the caller.
  writeFileBytes(env_.filePath(QStringLiteral("logs")), "a file where the folder should be");
  log().event(QStringLiteral("early"), {});
  init();
  log().event(QStringLiteral("late"), {});
  EXPECT_TRUE(log().isDisabled());
  EXPECT_EQ(log().installId(), QStringLiteral("uninitialized"));
  EXPECT_TRUE(log().logFiles().isEmpty());
  EXPECT_EQ(log().currentSizeBytes(), 0);
}

TEST_F(DiagnosticsLogTest, ClearStartsOverWithANewInstallIdAndTheSameSession) {
  init();
  const QString oldInstall = log().installId();
  const QString session = log().sessionId();
  for (int i = 0; i < 3; ++i) log().event(QStringLiteral("e"), {});
  // Planted so that clear() has a rotated file to delete as well.
  writeFileBytes(logPath("zandel.1.log"), "rotated\n");
  QCoro::waitFor(log().clear());
  EXPECT_FALSE(QFile::exists(logPath("zandel.1.log")));
  const QStringList all = lines();
  // Clearing writes a fresh header at once, so the file is never left empty. That header carries
  // the new install id under the unchanged session id.
  ASSERT_EQ(all.size(), 1);
  EXPECT_NE(log().installId(), oldInstall);
  EXPECT_TRUE(all[0].contains(QStringLiteral("\"installId\":\"%1\"").arg(log().installId())));
  EXPECT_TRUE(all[0].contains(QStringLiteral("\"sid\":\"%1\"").arg(session)));
}

}  // namespace
}  // namespace zandel
