/*
 * Runs undoCommittedDeletes with callbacks that record their steps in place of a real trash, and
 * checks shownFileName at the end. The entries are shared pointers, so the flags set during the
 * undo can be read through the test's own list.
 */
#include "services/committed_delete.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <stdexcept>

#include "app/app_test_env.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;

PhotoDto photo(std::int64_t id) { return PhotoDto{.id = id, .path = "/p/" + std::to_string(id) + ".jpg"}; }

class UndoCommittedDeletesTest : public ::testing::Test {
 protected:
  // Passes the list by value, but the copies point to the same entries. The first callback gives a
  // new id for androidLibrary entries alone; the other two log their calls in order.
  QCoro::Task<> undo(CommittedDeletes entries) {
    return undoCommittedDeletes(
        std::move(entries),
        [](const CommittedDelete& entry) -> std::optional<std::int64_t> {
          if (entry.kind != DeleteKind::androidLibrary) return std::nullopt;
          return entry.photo.id + 100;
        },
        [this](QString entryId) -> QCoro::Task<> {
          steps << QStringLiteral("restore ") + entryId;
          // The step is noted first, so a failed attempt is recorded as well.
          if (gone.contains(entryId)) throw std::runtime_error("gone");
          co_return;
        },
        [this](CommittedDeletePtr entry) -> QCoro::Task<> {
          steps << QStringLiteral("before ") + entry->entryId;
          co_return;
        });
  }

  QStringList steps;
  QStringList gone;
};

TEST_F(UndoCommittedDeletesTest, RestoresBothTrashesAndLeavesPermanentDeletesAlone) {
  const CommittedDeletes entries{makeCommittedDelete(QStringLiteral("s1"), photo(1), DeleteKind::systemTrash),
                                 makeCommittedDelete(QStringLiteral("z2"), photo(2), DeleteKind::zandelTrash),
                                 makeCommittedDelete(QString(), photo(3), DeleteKind::permanent)};
  // makeCommittedDelete sets this flag itself for a permanent delete.
  EXPECT_TRUE(entries[2]->irreversible);

  await(undo(entries));

  // Each entry is finished before the next one starts, and its preparing step comes before its
  // restore. The permanent one gets neither.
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
  // The middle entry fails, so z3 shows that the undo carries on after an error.
  gone << QStringLiteral("z2");

  await(undo(entries));

  EXPECT_TRUE(entries[0]->undone);
  EXPECT_FALSE(entries[1]->undone);
  // Not marked irreversible, so a later undo would not skip it.
  EXPECT_FALSE(entries[1]->irreversible);
  EXPECT_TRUE(entries[2]->undone);
}

TEST_F(UndoCommittedDeletesTest, EntriesAlreadyUndoneOrIrreversibleAreNotRestoredAgain) {
  const CommittedDeletes entries{makeCommittedDelete(QStringLiteral("z1"), photo(1), DeleteKind::zandelTrash),
                                 makeCommittedDelete(QStringLiteral("z2"), photo(2), DeleteKind::systemTrash)};
  // Each entry carries just one of the two flags, since either alone must be enough to skip it.
  entries[0]->undone = true;
  entries[1]->irreversible = true;

  await(undo(entries));

  EXPECT_TRUE(steps.isEmpty());
  EXPECT_FALSE(entries[1]->undone);
}

TEST(ShownFileNameTest, AFilePhotoShowsItsResolvedNameEvenWhenItIsThePathsOwnName) {
  const OriginalFileName resolved{QStringLiteral("IMG_1.jpg"), QStringLiteral("~/Pictures"), PhotoOrigin::file};
  EXPECT_EQ(shownFileName(resolved, QStringLiteral("/home/pat/Pictures/IMG_1.jpg"), QStringLiteral("Unknown")),
            QStringLiteral("IMG_1.jpg"));
}

}  // namespace
}  // namespace zandel
