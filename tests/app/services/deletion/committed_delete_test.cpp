/*
 * Runs undoCommittedDeletes over hand-made entries, with callbacks that look up a media store id,
 * restore an entry and announce a restore. The base fixture records the last two in `steps`, so a
 * test can check both their order and their absence. The derived fixture adds a scripted media
 * store and a stored index of library records. Outcomes are read from the undone and irreversible
 * flags of the test's own entries, which the undo changes through shared pointers.
 */
#include "services/deletion/committed_delete.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <stdexcept>

#include "app/app_test_env.h"
#include "app/console_lines.h"
#include "app/services/phone_libraries/fake_native_side.h"
#include "app/support/log_lines.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/phone_libraries/android_library_trash_store.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;

PhotoDto photo(std::int64_t id) { return PhotoDto{.id = id, .path = "/p/" + std::to_string(id) + ".jpg"}; }

class UndoCommittedDeletesTest : public ::testing::Test {
 protected:
  QCoro::Task<> undo(CommittedDeletes entries) {
    return undoCommittedDeletes(
        std::move(entries),
        [](const CommittedDelete& entry) -> std::optional<std::int64_t> {
          // An entry of another kind has no media store id and is restored through the other two
          // callbacks alone.
          if (entry.kind != DeleteKind::androidLibrary) return std::nullopt;
          // Photo 1 becomes media store id 101, the same offset that the library fixture uses for
          // its index records.
          return entry.photo.id + 100;
        },
        [this](QString entryId) -> QCoro::Task<> {
          // The step is noted before the throw, so a restore that fails still appears in `steps`.
          steps << QStringLiteral("restore ") + entryId;
          if (gone.contains(entryId)) throw std::runtime_error("gone");
          co_return;
        },
        [this](CommittedDeletePtr entry) -> QCoro::Task<> {
          steps << QStringLiteral("before ") + entry->entryId;
          co_return;
        });
  }

  QStringList steps;
  // Entry ids whose restore must fail; a test fills it before it calls undo().
  QStringList gone;
};

TEST_F(UndoCommittedDeletesTest, RestoresBothTrashesAndLeavesPermanentDeletesAlone) {
  const CommittedDeletes entries{makeCommittedDelete(QStringLiteral("s1"), photo(1), DeleteKind::systemTrash),
                                 makeCommittedDelete(QStringLiteral("z2"), photo(2), DeleteKind::zandelTrash),
                                 makeCommittedDelete(QString(), photo(3), DeleteKind::permanent)};
  // The flag comes from the permanent kind passed to makeCommittedDelete; the test never sets it.
  EXPECT_TRUE(entries[2]->irreversible);

  await(undo(entries));

  // Entries are handled one after the other: s1 is announced and restored before z2 is announced.
  // The permanent entry, which has no entry id, causes neither step.
  EXPECT_EQ(steps, (QStringList{"before s1", "restore s1", "before z2", "restore z2"}));
  EXPECT_TRUE(entries[0]->undone);
  EXPECT_TRUE(entries[1]->undone);
  EXPECT_FALSE(entries[2]->undone);
  EXPECT_TRUE(entries[2]->irreversible);
}

TEST_F(UndoCommittedDeletesTest, AnEntryThatIsGoneStaysCommittedAndTheOthersAreRestored) {
  const CommittedDeletes entries{makeCommittedDelete(QStringLiteral("z1"), photo(1), DeleteKind::zandelTrash),
                                 makeCommittedDelete(QStringLiteral("z2"), photo(2), DeleteKind::zandelTrash),
                                 makeCommittedDelete(QStringLiteral("z3"), photo(3), DeleteKind::zandelTrash)};
  gone << QStringLiteral("z2");
  const testing::ConsoleLines console;
  const testing::AppTestEnv env;
  // The log is reset and started again once the environment exists, so that its lines land under
  // env.root(), where they are read back below.
  DiagnosticsLog::resetForTesting();
  await(DiagnosticsLog::instance().init());

  await(undo(entries));

  EXPECT_TRUE(console.lines().contains(QStringLiteral("undo: z2 not restored: gone")));
  // Where a supporter reads it, too.
  const auto line = testing::findEvent(testing::readLogLines(env.root()), QStringLiteral("undo_restore_failed"));
  EXPECT_EQ(line.level, QStringLiteral("warn"));
  EXPECT_EQ(line.fields.value(QStringLiteral("entryId")).toString(), QStringLiteral("z2"));
  EXPECT_EQ(line.fields.value(QStringLiteral("error")).toString(), QStringLiteral("gone"));
  DiagnosticsLog::resetForTesting();
  EXPECT_TRUE(entries[0]->undone);
  // A failed restore sets neither flag, so the entry still counts as committed; an entry with
  // either flag set would be passed over by a later undo.
  EXPECT_FALSE(entries[1]->undone);
  EXPECT_FALSE(entries[1]->irreversible);
  EXPECT_TRUE(entries[2]->undone);
}

TEST_F(UndoCommittedDeletesTest, EntriesAlreadyUndoneOrIrreversibleAreNotRestoredAgain) {
  const CommittedDeletes entries{makeCommittedDelete(QStringLiteral("z1"), photo(1), DeleteKind::zandelTrash),
                                 makeCommittedDelete(QStringLiteral("z2"), photo(2), DeleteKind::systemTrash)};
  // Both entries have a trash kind and an entry id, so the flags are the only reason that no
  // callback runs for them.
  entries[0]->undone = true;
  entries[1]->irreversible = true;

  await(undo(entries));

  EXPECT_TRUE(steps.isEmpty());
  EXPECT_FALSE(entries[1]->undone);
}

// The third argument is a fallback text, and a resolved name equal to the last part of the path
// must not be mistaken for a missing one.
TEST(ShownFileNameTest, AFilePhotoShowsItsResolvedNameEvenWhenItIsThePathsOwnName) {
  const OriginalFileName resolved{QStringLiteral("IMG_1.jpg"), QStringLiteral("~/Pictures"), PhotoOrigin::file};
  EXPECT_EQ(shownFileName(resolved, QStringLiteral("/home/pat/Pictures/IMG_1.jpg"), QStringLiteral("Unknown")),
            QStringLiteral("IMG_1.jpg"));
}

// Phones: the media store takes its photos out of its trash first; their
// app-trash copies are then restored and their index records dropped.
class UndoLibraryDeletesTest : public UndoCommittedDeletesTest {
 protected:
  void SetUp() override {
    QList<AndroidTrashRecord> records;
    // Ids 101 to 103 stand for photos 1 to 3. The entries below cover only photos 1 and 2, so
    // record 103 shows whether the undo touches records that are not its own.
    for (const qint64 id : {101, 102, 103}) records << AndroidTrashRecord{.mediaStoreId = id, .photoId = id - 100};
    await(AndroidLibraryTrashStore::add(records));
  }
  QList<qint64> indexedIds() const {
    QList<qint64> ids;
    for (const AndroidTrashRecord& record : await(AndroidLibraryTrashStore::load())) ids << record.mediaStoreId;
    return ids;
  }

  // A member and not a local, so that the environment is in place before SetUp writes the index.
  testing::AppTestEnv env;
  testing::FakeNativeSide mediaStore{QStringLiteral("zandel/media_store")};
  const CommittedDeletes entries{makeCommittedDelete(QStringLiteral("a1"), photo(1), DeleteKind::androidLibrary),
                                 makeCommittedDelete(QStringLiteral("a2"), photo(2), DeleteKind::androidLibrary),
                                 makeCommittedDelete(QStringLiteral("z4"), photo(4), DeleteKind::zandelTrash)};
};

TEST_F(UndoLibraryDeletesTest, UntrashedPhotosAreUndoneAndACopyThatCannotComeBackMakesItsEntryIrreversible) {
  mediaStore.on(QStringLiteral("requestUntrash"), [](const ChannelValue&) { return ChannelValue(true); });
  // The media store gives photo 2 back, but its app-trash copy cannot be restored. Its entry
  // therefore ends both undone and irreversible, unlike a failed restore of an app-trash entry,
  // which sets neither flag.
  gone << QStringLiteral("a2");

  await(undo(entries));

  // Both library photos go into one request; z4 is no library entry and adds no id to it.
  EXPECT_EQ(mediaStore.callsOf(QStringLiteral("requestUntrash"))[0].arguments[QStringLiteral("ids")],
            ChannelValue(ChannelList{qint64(101), qint64(102)}));
  EXPECT_TRUE(entries[0]->undone);
  EXPECT_FALSE(entries[0]->irreversible);
  EXPECT_TRUE(entries[1]->undone);
  EXPECT_TRUE(entries[1]->irreversible);
  EXPECT_TRUE(entries[2]->undone);
  // Library entries get no "before" step; only z4, restored the ordinary way, is announced.
  EXPECT_EQ(steps, (QStringList{"restore a1", "restore a2", "before z4", "restore z4"}));
  // Record 102 is dropped although the copy of a2 could not be restored: the photo itself has left
  // the media store's trash.
  EXPECT_EQ(indexedIds(), QList<qint64>{103});
}

TEST_F(UndoLibraryDeletesTest, ARefusedUntrashChangesNothingOfTheLibraryEntries) {
  // An answer of false leaves the library entries and their index records as they were, while z4
  // is still restored because it does not depend on the media store.
  mediaStore.on(QStringLiteral("requestUntrash"), [](const ChannelValue&) { return ChannelValue(false); });

  await(undo(entries));

  EXPECT_FALSE(entries[0]->undone);
  EXPECT_FALSE(entries[1]->undone);
  EXPECT_TRUE(entries[2]->undone);
  EXPECT_EQ(indexedIds(), (QList<qint64>{101, 102, 103}));
}

}  // namespace
}  // namespace zandel
