/*
 * Verifies that preferences keep their value and type on disk and that a damaged file is set aside
 * rather than half used. Each test works in its own AppTestEnv; restartServices() makes the next
 * store() read preferences.ini again, so the assertions after it concern the file and not memory.
 * For the damage tests the file is written by hand before that restart. Getters return nullopt for
 * an absent key, which the tests keep apart from an empty or false value.
 */
#include "services/storage/preferences_store.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QFile>

#include "app/app_test_env.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::readFileBytes;
using testing::writeFileBytes;

// Obtained anew on every call, so that code after a restart talks to the store that is current
// then.
PreferencesStore& store() { return *QCoro::waitFor(PreferencesStore::obtain()); }

// Values that an INI file would read back as another type or another value.
TEST(PreferencesStore, ValuesSurviveARestartWithTheirTypes) {
  AppTestEnv env;
  const QStringList empty;
  const QStringList one{QStringLiteral("only")};
  // Each entry hits a different trap: a comma that could split the list, the @ prefix that
  // QSettings gives a meaning of its own, a null string that must not vanish, and non-ASCII text
  // with a quote and a backslash.
  const QStringList tricky{QStringLiteral("a, b"), QStringLiteral("@Variant(x)"), QString(), QStringLiteral("ü\"\\")};
  QCoro::waitFor(store().setString(QStringLiteral("text"), QStringLiteral("a, b, c")));
  QCoro::waitFor(store().setString(QStringLiteral("at"), QStringLiteral("@Invalid()")));
  QCoro::waitFor(store().setString(QStringLiteral("blank"), QString()));
  QCoro::waitFor(store().setBool(QStringLiteral("flag"), false));
  // This is -(2^53 + 1), which a double cannot hold: a detour through floating point would come
  // back ending in 992.
  QCoro::waitFor(store().setInt(QStringLiteral("big"), -9'007'199'254'740'993LL));
  QCoro::waitFor(store().setDouble(QStringLiteral("real"), 0.8200000000000001));
  // A whole number must come back as a double, though its text could pass for an integer.
  QCoro::waitFor(store().setDouble(QStringLiteral("whole"), 30.0));
  QCoro::waitFor(store().setStringList(QStringLiteral("empty"), empty));
  // A list of one is easily read back from an INI file as a plain string.
  QCoro::waitFor(store().setStringList(QStringLiteral("one"), one));
  QCoro::waitFor(store().setStringList(QStringLiteral("tricky"), tricky));
  QCoro::waitFor(store().setString(QStringLiteral("diagnostics.installId"), QStringLiteral("abc")));

  AppTestEnv::restartServices();

  EXPECT_EQ(store().getString(QStringLiteral("text")), QStringLiteral("a, b, c"));
  EXPECT_EQ(store().getString(QStringLiteral("at")), QStringLiteral("@Invalid()"));
  // Compared with an empty string and not with nullopt: a blank value that was stored still counts
  // as present.
  EXPECT_EQ(store().getString(QStringLiteral("blank")), QString());
  EXPECT_EQ(store().getBool(QStringLiteral("flag")), false);
  EXPECT_EQ(store().getInt(QStringLiteral("big")), -9'007'199'254'740'993LL);
  EXPECT_EQ(store().getDouble(QStringLiteral("real")), 0.8200000000000001);
  EXPECT_EQ(store().getDouble(QStringLiteral("whole")), 30.0);
  EXPECT_EQ(store().getStringList(QStringLiteral("empty")), empty);
  EXPECT_EQ(store().getStringList(QStringLiteral("one")), one);
  EXPECT_EQ(store().getStringList(QStringLiteral("tricky")), tricky);
  EXPECT_EQ(store().getString(QStringLiteral("diagnostics.installId")), QStringLiteral("abc"));
}

TEST(PreferencesStore, RemovedKeyStaysRemovedAfterRestart) {
  AppTestEnv env;
  QCoro::waitFor(store().setString(QStringLiteral("language"), QStringLiteral("de")));
  QCoro::waitFor(store().remove(QStringLiteral("language")));
  // Checked before the restart for the store in memory, and again below for what was left in the
  // file.
  EXPECT_FALSE(store().contains(QStringLiteral("language")));
  AppTestEnv::restartServices();
  EXPECT_EQ(store().getString(QStringLiteral("language")), std::nullopt);
}

TEST(PreferencesStore, ReadingAnotherTypeFails) {
  AppTestEnv env;
  QCoro::waitFor(store().setString(QStringLiteral("keep_count_small"), QStringLiteral("3")));
  // The text "3" would parse as a number, but the getter does not convert: a wrong type throws,
  // while an absent key is no error.
  EXPECT_THROW(store().getInt(QStringLiteral("keep_count_small")), PreferencesError);
  EXPECT_EQ(store().getInt(QStringLiteral("absent")), std::nullopt);
}

// A file the store's own writes could not have left is moved aside whole and
// every value starts from its default; the next write starts a fresh file.
TEST(PreferencesStore, DamagedFileIsKeptAsideAndReadAsEmpty) {
  // Values carry a type prefix, s: for a string and l: for a list written as JSON. The text ends
  // with a line break, and several cases below depend on that.
  const QByteArray good = "[General]\nappearance_mode=s:dark\nrecent_libraries=\"l:[\\\"/a\\\",\\\"/b\\\"]\"\n";
  struct Case {
    const char* name;
    QByteArray bytes;
    QString reason;
  };
  // The reasons hinge on small differences. "enable_jpeg" with a line break is a complete line
  // without a value, so no INI file; "enable_jp" without one counts as cut short. Taking 6 bytes
  // off the good text removes everything from the b of "/b" to the line break. The block of NUL
  // bytes is no INI file either, but is reported for its NUL bytes.
  const Case cases[] = {
      {"text that is no INI file", "this is not\nan INI file\n", QStringLiteral("not an INI file")},
      {"a key without a value", good + "enable_jpeg\n", QStringLiteral("not an INI file")},
      {"a block of NUL bytes", QByteArray(4096, '\0'), QStringLiteral("NUL bytes")},
      {"NUL bytes after good lines", good + QByteArray(64, '\0'), QStringLiteral("NUL bytes")},
      {"bytes that are not UTF-8", good + "language=s:d\xff\xfe\n", QStringLiteral("not UTF-8 text")},
      {"cut inside a value", good.left(good.size() - 6), QStringLiteral("last line cut short")},
      {"cut inside a key", good + "enable_jp", QStringLiteral("last line cut short")},
      {"a value without its type", good + "enable_jpeg=false\n", QStringLiteral("unreadable value of enable_jpeg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new environment per case, so that a .bad file or the fresh file from the previous round
    // cannot satisfy the checks.
    AppTestEnv env;
    const QString path = env.filePath(QStringLiteral("preferences.ini"));
    writeFileBytes(path, c.bytes);
    AppTestEnv::restartServices();

    // In most cases the line for appearance_mode is intact, and it still reads as absent: nothing
    // is salvaged from a damaged file.
    EXPECT_EQ(store().getString(QStringLiteral("appearance_mode")), std::nullopt);
    EXPECT_EQ(store().getStringList(QStringLiteral("recent_libraries")), std::nullopt);
    const std::optional<PreferencesDamage> damage = store().takeDamage();
    ASSERT_TRUE(damage.has_value());
    EXPECT_EQ(damage->reason, c.reason);
    EXPECT_EQ(damage->bytes, c.bytes.size());
    EXPECT_EQ(damage->keptAs, QStringLiteral("preferences.ini.bad"));
    EXPECT_EQ(readFileBytes(path + QStringLiteral(".bad")), c.bytes);
    // Reading moves the file and does not create a new one; that waits for the first write below.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(store().takeDamage(), std::nullopt);  // told once

    QCoro::waitFor(store().setString(QStringLiteral("language"), QStringLiteral("de")));
    AppTestEnv::restartServices();
    EXPECT_EQ(store().getString(QStringLiteral("language")), QStringLiteral("de"));
    // The fresh file is sound, and the .bad file still lying beside it must not be reported again.
    EXPECT_EQ(store().takeDamage(), std::nullopt);
  }
}

TEST(PreferencesStore, UnknownKeysAndAnEmptyFileAreNoDamage) {
  // The second file has no bytes at all, which counts as having no preferences yet and not as a
  // file cut short.
  const QByteArray files[] = {
      "[General]\nappearance_mode=s:dark\nsome_later_setting=b:true\n",
      "",
  };
  for (const QByteArray& bytes : files) {
    AppTestEnv env;
    writeFileBytes(env.filePath(QStringLiteral("preferences.ini")), bytes);
    AppTestEnv::restartServices();
    EXPECT_EQ(store().takeDamage(), std::nullopt) << bytes.constData();
    EXPECT_FALSE(QFile::exists(env.filePath(QStringLiteral("preferences.ini.bad"))));
    if (!bytes.isEmpty()) {
      EXPECT_EQ(store().getString(QStringLiteral("appearance_mode")), QStringLiteral("dark"));
      // A well-formed key is kept and readable with its type even if nothing in the app knows it.
      EXPECT_EQ(store().getBool(QStringLiteral("some_later_setting")), true);
    }
  }
}

}  // namespace
}  // namespace zandel
