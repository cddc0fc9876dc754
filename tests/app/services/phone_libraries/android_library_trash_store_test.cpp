/*
 * Pins down how the list of trashed Android images is kept as one JSON file, by driving the
 * store's asynchronous load, add and remove calls against a file under the test environment's
 * root. The fixture waits for each call to finish, so most tests read as plain sequences; the
 * concurrency test starts its calls itself and awaits them afterwards. Results are checked from
 * two sides, as raw bytes on disk and as records loaded back. The byte form matters as much as the
 * content, because several tests prove that a file was left untouched.
 */
#include "services/phone_libraries/android_library_trash_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/app_test_env.h"
#include "app/console_lines.h"
#include "services/storage/app_paths.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::await;
using testing::ConsoleLines;
using testing::readFileBytes;
using testing::writeFileBytes;

// The photo id is ten times the media store id, so record(6) carries photoId 60 and swapped ids
// would show in the stored JSON. Folder, trash time and thumbnail are the same for each record, so
// two records with one id differ by file name alone.
AndroidTrashRecord record(qint64 mediaStoreId, QString fileName = QStringLiteral("IMG.jpg")) {
  return AndroidTrashRecord{mediaStoreId,
                            mediaStoreId * 10,
                            std::move(fileName),
                            QStringLiteral("Camera"),
                            1'700'000'000,
                            std::nullopt,
                            QStringLiteral("/thumbs/1.jpg")};
}

// The helpers block until the store's task has finished and let its exception through, which is
// what allows EXPECT_THROW around a plain add().
class AndroidLibraryTrashStoreTest : public ::testing::Test {
 protected:
  QString file() const { return env_.filePath(QStringLiteral("android_library_trash.json")); }
  QList<AndroidTrashRecord> load() const { return await(AndroidLibraryTrashStore::load()); }
  void add(QList<AndroidTrashRecord> records) { await(AndroidLibraryTrashStore::add(std::move(records))); }
  void remove(QList<qint64> ids) { await(AndroidLibraryTrashStore::remove(std::move(ids))); }

  AppTestEnv env_;
};

TEST_F(AndroidLibraryTrashStoreTest, WritesCompactJsonWithAllSevenKeysInOrder) {
  // Here the optionals are empty and the file name is a null QString: the name must be stored as
  // "", the optionals as null.
  AndroidTrashRecord bare{5, 50, QString(), std::nullopt, 1'700'000'001, std::nullopt, std::nullopt};
  // The name mixes a non-ASCII letter, stored as it stands, with quotes, which need a backslash in
  // JSON.
  AndroidTrashRecord full = record(6, QStringLiteral("Zoë \"1\".jpg"));
  full.expiresAtUnix = 1'702'592'000;
  add({bare, full});
  EXPECT_EQ(readFileBytes(file()),
            R"({"version":1,"entries":[{"mediaStoreId":5,"photoId":50,"fileName":"","folder":null,)"
            R"("trashedAtUnix":1700000001,"expiresAtUnix":null,"thumbnailPath":null},)"
            R"({"mediaStoreId":6,"photoId":60,"fileName":"Zoë \"1\".jpg","folder":"Camera",)"
            R"("trashedAtUnix":1700000000,"expiresAtUnix":1702592000,"thumbnailPath":"/thumbs/1.jpg"}]})");
  // Qt treats a null and an empty QString as equal, so the bare record still matches after its
  // name was stored as "".
  EXPECT_EQ(load(), QList<AndroidTrashRecord>({bare, full}));
}

TEST_F(AndroidLibraryTrashStoreTest, AddingAStoredIdReplacesItAndAppends) {
  add({record(1), record(2), record(3)});
  const AndroidTrashRecord newer = record(1, QStringLiteral("edited.jpg"));
  const AndroidTrashRecord twin = record(2, QStringLiteral("twin.jpg"));
  // Stored records 1 and 2 are dropped, 3 keeps its place, and the three new ones follow in the
  // order given.
  add({newer, twin, record(2)});
  // Records sharing an id within one add are all kept.
  EXPECT_EQ(load(), QList<AndroidTrashRecord>({record(3), newer, twin, record(2)}));
  // Removal by id takes out both records with id 2; the unknown 99 is ignored.
  remove({2, 99});
  EXPECT_EQ(load(), QList<AndroidTrashRecord>({record(3), newer}));
}

TEST_F(AndroidLibraryTrashStoreTest, NothingToChangeWritesNothing) {
  add({});
  remove({1});
  EXPECT_FALSE(QFile::exists(file()));
  // Spaces and version 2: a rewrite would show as a change of the bytes.
  const QByteArray stored =
      R"({ "version": 2, "entries": [ {"mediaStoreId": 1, "photoId": 2, "fileName": "a", "trashedAtUnix": 3} ] })";
  writeFileBytes(file(), stored);
  // The time also catches a rewrite that happens to produce the same bytes.
  const QDateTime modified = QFileInfo(file()).lastModified();
  remove({7});
  remove({});
  EXPECT_EQ(readFileBytes(file()), stored);
  EXPECT_EQ(QFileInfo(file()).lastModified(), modified);
  // The higher version number does not stop the file from being read, and the absent optional keys
  // load as nullopt.
  EXPECT_EQ(load(), QList<AndroidTrashRecord>({{1, 2, "a", std::nullopt, 3, std::nullopt, std::nullopt}}));
}

TEST_F(AndroidLibraryTrashStoreTest, AFileWithoutEntriesIsEmptyWithoutComplaint) {
  for (const QByteArray& bytes : {QByteArray(R"({"version":1})"), QByteArray(R"({"version":1,"entries":null})")}) {
    writeFileBytes(file(), bytes);
    ConsoleLines console;
    EXPECT_TRUE(load().isEmpty());
    EXPECT_TRUE(console.lines().isEmpty()) << bytes.constData();
  }
}

TEST_F(AndroidLibraryTrashStoreTest, ACorruptFileReadsAsEmptyAndIsKeptAsideBeforeTheNextWrite) {
  // Each sample breaks one rule: a null entry, a missing or fractional id, a null name, a wrongly
  // typed optional, or a wrong outer shape. The first shows that one bad entry discards the whole
  // list, including the good entry before it.
  const QByteArray corrupt[] = {
      R"({"version":1,"entries":[{"mediaStoreId":1,"photoId":2,"fileName":"a","trashedAtUnix":3},null]})",
      R"({"version":1,"entries":[{"mediaStoreId":1,"fileName":"a","trashedAtUnix":3}]})",
      R"({"version":1,"entries":[{"mediaStoreId":1.5,"photoId":2,"fileName":"a","trashedAtUnix":3}]})",
      R"({"version":1,"entries":[{"mediaStoreId":1,"photoId":2,"fileName":null,"trashedAtUnix":3}]})",
      R"({"version":1,"entries":[{"mediaStoreId":1,"photoId":2,"fileName":"a","trashedAtUnix":3,"folder":4}]})",
      R"({"version":1,"entries":[{"mediaStoreId":1,"photoId":2,"fileName":"a","trashedAtUnix":3,"expiresAtUnix":"x"}]})",
      R"({"version":1,"entries":{}})",
      R"([1,2])",
      "{not json",
  };
  // The rounds share one folder, so from the second round on a .bad file already exists and has to
  // give way to the newer one.
  for (const QByteArray& bytes : corrupt) {
    writeFileBytes(file(), bytes);
    {
      // The capture ends with this block, so that just the single complaint of load() is counted
      // and not the reads made by the changes below.
      ConsoleLines console;
      EXPECT_TRUE(load().isEmpty()) << bytes.constData();
      ASSERT_EQ(console.lines().size(), 1) << bytes.constData();
      EXPECT_TRUE(console.lines().first().startsWith(
          QLatin1String("android_library_trash.json unreadable, treating as empty: ")));
    }
    remove({1});  // reads as empty: nothing to remove, nothing written
    EXPECT_EQ(readFileBytes(file()), bytes);

    // This is the first change with something to write; it starts from an empty list, so record 4
    // stands alone afterwards.
    add({record(4)});
    EXPECT_EQ(load(), QList<AndroidTrashRecord>({record(4)}));
    EXPECT_EQ(readFileBytes(file() + QStringLiteral(".bad")), bytes);
  }
}

TEST_F(AndroidLibraryTrashStoreTest, ConcurrentChangesDoNotLoseEachOther) {
  // All four changes are started before the first is awaited. Each one reads, alters and rewrites
  // the same file, so overlapping runs could lose a record. Taken in call order they leave 2 and
  // 3; had the removal run before the first add, record 1 would have survived.
  auto first = AndroidLibraryTrashStore::add({record(1)});
  auto second = AndroidLibraryTrashStore::add({record(2)});
  auto third = AndroidLibraryTrashStore::remove({1});
  auto fourth = AndroidLibraryTrashStore::add({record(3)});
  await(std::move(first));
  await(std::move(second));
  await(std::move(third));
  await(std::move(fourth));
  EXPECT_EQ(load(), QList<AndroidTrashRecord>({record(2), record(3)}));
}

TEST_F(AndroidLibraryTrashStoreTest, AFailedWriteIsRaisedAndDoesNotBlockTheNextChange) {
  // A support folder below a plain file cannot be created.
  writeFileBytes(env_.filePath(QStringLiteral("blocker")), "x");
  AppPaths::overrideSupportRootForTesting(env_.filePath(QStringLiteral("blocker/support")));
  EXPECT_THROW(add({record(1)}), std::runtime_error);
  // With a usable root again, the next change must go through, and the failed record 1 is not
  // written late.
  AppPaths::overrideSupportRootForTesting(env_.root());
  add({record(2)});
  EXPECT_EQ(load(), QList<AndroidTrashRecord>({record(2)}));
}

}  // namespace
}  // namespace zandel
