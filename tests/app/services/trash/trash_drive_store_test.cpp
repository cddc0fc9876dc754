/*
 * Checks the JSON file behind TrashDriveStore: its exact bytes, how adding and removing change it,
 * and what happens when it cannot be read. The helpers wait for each store call to end, so a test
 * can look at the file straight afterwards. Tests also write the file directly, to feed the store
 * content it would not produce itself. Reading leaves a malformed file in place; the next write
 * moves its content aside first.
 */
#include "services/trash/trash_drive_store.h"

#include <gtest/gtest.h>

#include <QFile>

#include "app/app_test_env.h"
#include "app/console_lines.h"
#include "app/support/log_lines.h"
#include "services/diagnostics/diagnostics_log.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::ConsoleLines;
using testing::readFileBytes;
using testing::writeFileBytes;

class TrashDriveStoreTest : public ::testing::Test {
 protected:
  QString file() const { return env_.filePath(QStringLiteral("trash_drives.json")); }
  QByteArray fileBytes() const { return readFileBytes(file()); }
  std::vector<TrashDriveRecord> load() const { return QCoro::waitFor(TrashDriveStore::load()).records(); }
  void add(QList<TrashDriveRecord> records) { QCoro::waitFor(TrashDriveStore::add(std::move(records))); }
  void remove(QStringList ids) { QCoro::waitFor(TrashDriveStore::remove(std::move(ids))); }

  AppTestEnv env_;
  const TrashDriveRecord a_{QStringLiteral("a1"), QStringLiteral("E:"), QStringLiteral("serial:1A2B-3C4D")};
  // A network share with no identity, covering both the escaping of backslashes and a null. The
  // root is \\nas\photos, and JSON doubles each backslash.
  const TrashDriveRecord b_{QStringLiteral("b2"), QStringLiteral("\\\\nas\\photos"), std::nullopt};
  const TrashDriveRecord c_{QStringLiteral("c3"), QStringLiteral("F:"), QStringLiteral("serial:0000-0001")};
};

TEST_F(TrashDriveStoreTest, WritesCompactJsonWithKeysInOrderAndReadsItBack) {
  add({a_, b_});
  // Compared as bytes, so key order and the lack of spaces are part of what is checked, and the
  // missing identity must be written as null rather than left out.
  EXPECT_EQ(fileBytes(), R"({"version":1,"entries":[{"entryId":"a1","root":"E:","identity":"serial:1A2B-3C4D"},)"
                         R"({"entryId":"b2","root":"\\\\nas\\photos","identity":null}]})");
  EXPECT_EQ(load(), (std::vector<TrashDriveRecord>{a_, b_}));
}

TEST_F(TrashDriveStoreTest, ARecordForAStoredIdReplacesItInItsPlace) {
  add({a_, b_, c_});
  const TrashDriveRecord newA{QStringLiteral("a1"), QStringLiteral("G:"), std::nullopt};
  // Same id, new root and no identity: the whole record is replaced, and it keeps first place
  // instead of moving behind c3.
  add({newA});
  EXPECT_EQ(load(), (std::vector<TrashDriveRecord>{newA, b_, c_}));
  // An id that is not stored is passed over and does not stop b2 from being removed.
  remove({QStringLiteral("b2"), QStringLiteral("unknown")});
  EXPECT_EQ(load(), (std::vector<TrashDriveRecord>{newA, c_}));
}

TEST_F(TrashDriveStoreTest, NothingToChangeWritesNothing) {
  add({});
  EXPECT_FALSE(QFile::exists(file()));
  // Spaces and version 2: a rewrite would show as a change of the bytes.
  const QByteArray stored = R"({ "version": 2, "entries": [ {"entryId": "a1", "root": "E:"} ] })";
  writeFileBytes(file(), stored);
  remove({QStringLiteral("not-stored")});
  EXPECT_EQ(fileBytes(), stored);
  // The file gives no identity for a1, which reads the same as null, and version 2 does not keep
  // the entry from being read.
  EXPECT_EQ(load(), (std::vector<TrashDriveRecord>{{QStringLiteral("a1"), QStringLiteral("E:"), std::nullopt}}));
}

TEST_F(TrashDriveStoreTest, AFileWithoutEntriesIsEmptyWithoutComplaint) {
  // A missing list and a null one both count as no entries. An object in its place is malformed,
  // as the next test shows.
  for (const QByteArray& bytes : {QByteArray(R"({"version":1})"), QByteArray(R"({"version":1,"entries":null})")}) {
    writeFileBytes(file(), bytes);
    ConsoleLines console;
    EXPECT_TRUE(load().empty());
    EXPECT_TRUE(console.lines().isEmpty()) << bytes.constData();
  }
}

TEST_F(TrashDriveStoreTest, AMalformedFileReadsAsEmptyAndIsKeptAsideBeforeTheNextWrite) {
  // One bad part spoils the whole file: the first sample has a valid a1 before the null, yet
  // nothing is loaded from it. The others lack a root, have a number as identity, an object as
  // entries, an array at the top, or are not JSON.
  const QByteArray malformed[] = {
      R"({"version":1,"entries":[{"entryId":"a1","root":"E:","identity":null},null]})",
      R"({"version":1,"entries":[{"entryId":"a1","identity":null}]})",
      R"({"version":1,"entries":[{"entryId":"a1","root":"E:","identity":5}]})",
      R"({"version":1,"entries":{}})",
      R"([1,2])",
      "{not json",
  };
  // Starts the log afresh for this test, since its events are read back from the test's own folder
  // below.
  DiagnosticsLog::resetForTesting();
  QCoro::waitFor(DiagnosticsLog::instance().init());
  qsizetype logged = 0;
  for (const QByteArray& bytes : malformed) {
    writeFileBytes(file(), bytes);
    {
      // Lives only in this block, so output from the write further down is not counted.
      ConsoleLines console;
      EXPECT_TRUE(load().empty()) << bytes.constData();
      ASSERT_EQ(console.lines().size(), 1) << bytes.constData();
      EXPECT_TRUE(
          console.lines().first().startsWith(QLatin1String("trash_drives.json unreadable, treating as empty: ")));
      // ... and in the log, where a supporter reads it.
      QList<testing::LogLine> unreadable;
      for (const auto& line : testing::readLogLines(env_.root())) {
        // Leaves out events marked as kept aside, so that only the failed reads are counted.
        if (line.event == QLatin1String("trash_drives_unreadable") &&
            !line.fields.value(QStringLiteral("keptAside")).toBool()) {
          unreadable << line;
        }
      }
      // The log is read whole on each pass and so grows by one such event per sample: one after
      // the first, six after the last. ASSERT_EQ evaluates its arguments once, so the increment is
      // sound.
      ASSERT_EQ(unreadable.size(), ++logged) << bytes.constData();
      EXPECT_EQ(unreadable.last().level, QStringLiteral("warn"));
    }
    EXPECT_EQ(fileBytes(), bytes);  // reading leaves the file alone

    add({c_});
    // The malformed content counted as empty, so the new record is the only one.
    EXPECT_EQ(load(), (std::vector<TrashDriveRecord>{c_}));
    // There is one name for the copy kept aside, so each pass replaces the copy from the pass
    // before.
    EXPECT_EQ(readFileBytes(file() + QStringLiteral(".bad")), bytes);
  }
  DiagnosticsLog::resetForTesting();
}

}  // namespace
}  // namespace zandel
