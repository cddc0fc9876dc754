/*
 * Runs the committer against a scripted trash engine and a recorded review, and checks what
 * becomes of each photo: system trash, Zandel's Trash or deleted for good. Free space, the photo's
 * drive and a consent decide that, and the tests set them before calling commit. The review's log
 * shows the order in which the committer reports back, framed by one busy and one idle. Undo,
 * finalize and clearing a pending delete are checked through the same two logs, which tests clear
 * when earlier calls would get in the way.
 */
#include "screens/commit/review_committer.h"

#include <gtest/gtest.h>

#include "app/services/deletion/off_drive_world.h"
#include "app/services/trash/scripted_trash_engine.h"
#include "services/core/async.h"
#include "services/deletion/partial_commit_exception.h"
#include "services/trash/trash_drive_store.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;
using testing::OffDriveWorld;
using testing::photoAt;
using testing::ScriptedTrashEngine;
using testing::ScriptedTrashTest;

constexpr qint64 kGiB = OffDriveWorld::kGiB;

// The review's side, recorded: what the committer told it, in order.
struct FakeReview {
  bool mounted = true;
  QStringList calls;
  int errors = 0;

  // The callbacks point back at this object, so it must stay in place for as long as a committer
  // uses them. mounted is read at each call, which lets a test take the review away after the
  // committer was built. Errors are counted apart and do not show up in calls.
  CommitDecisionsOwner owner() {
    return {[this] { return mounted; },
            [this](bool busy) { calls << (busy ? QStringLiteral("busy") : QStringLiteral("idle")); },
            [this](std::int64_t id) { calls << QStringLiteral("committed %1").arg(id); },
            [this](std::int64_t id) { calls << QStringLiteral("queued %1").arg(id); },
            [this](std::int64_t id) { calls << QStringLiteral("cleared %1").arg(id); },
            [this](std::exception_ptr) { ++errors; }};
  }
};

class ReviewCommitterTest : public ScriptedTrashTest {
 protected:
  std::shared_ptr<ReviewCommitter> committer(ConfirmPermanentDelete confirm = {}) {
    // Without a confirm of its own a test gets one that counts the question and refuses it, so
    // asked shows whether the no-room dialogs would have opened.
    if (!confirm) {
      confirm = [this](OffDriveSpacePlan) -> QCoro::Task<ConsentPtr> {
        ++asked;
        co_return ConsentPtr();
      };
    }
    return std::make_shared<ReviewCommitter>(
        review.owner(), std::move(confirm), [](const PhotoDto&) { return UsageTab::other; },
        ReviewCommitter::Clock::now());
  }
  // Loads the store afresh on each call, so it sees what was saved and not what a committer holds
  // in memory.
  std::vector<TrashDriveRecord> driveRecords() const { return await(TrashDriveStore::load()).records(); }

  OffDriveWorld world;
  FakeReview review;
  int asked = 0;
  // The photos on E: are a full GiB each and need room for a copy in Zandel's Trash; the ones on
  // C: are tiny, so the E: photos decide whether there is room.
  const PhotoDto e1 = photoAt(1, "E:\\shots\\a.jpg", kGiB);
  const PhotoDto e2 = photoAt(2, "E:\\shots\\b.jpg", kGiB);
  const PhotoDto c3 = photoAt(3, "C:\\Users\\pat\\Pictures\\c.jpg", 500);
  const PhotoDto c4 = photoAt(4, "C:\\Users\\pat\\Pictures\\d.jpg", 600);
};

TEST_F(ReviewCommitterTest, AHeldCommitReturnsNothingAndLeavesTheReviewAlone) {
  // The two E: photos need 2 GiB and 1 GiB is free. The refusal holds back the whole commit, c3
  // included, although that one lies on C:.
  world.freeBytes = kGiB;

  const CommitResult result = await(committer()->commit({e1, c3, e2}, nullptr));

  EXPECT_EQ(asked, 1);
  EXPECT_EQ(result.committed(), 0);
  EXPECT_TRUE(review.calls.isEmpty());  // not even busy
  EXPECT_TRUE(trash.log.filter(QStringLiteral("trashPhoto")).isEmpty());
  EXPECT_TRUE(logHas(QStringLiteral("\"ev\":\"commit_held_no_room\"")));
}

TEST_F(ReviewCommitterTest, PhotosLeaveTheReviewOneByOneInsideOneBusySpan) {
  world.freeBytes = 10 * kGiB;
  // The system trash takes paths containing "Pictures", which are c3 and c4; e1 is turned down and
  // ends up in Zandel's Trash.
  trash.recycleBinTakes = [](const std::string& path) { return path.find("Pictures") != std::string::npos; };

  const CommitResult result = await(committer()->commit({c3, e1, c4}, nullptr));

  ASSERT_EQ(result.committed(), 3);
  // The photos are reported in the order they were passed, 3, 1, 4, and not grouped by where they
  // went.
  EXPECT_EQ(review.calls, (QStringList{"busy", "committed 3", "committed 1", "committed 4", "idle"}));
  EXPECT_EQ(result.committedEntries[0]->kind, DeleteKind::systemTrash);
  EXPECT_EQ(result.committedEntries[1]->kind, DeleteKind::zandelTrash);
  ASSERT_EQ(driveRecords().size(), 1u);  // only the off-drive copy
  EXPECT_EQ(driveRecords()[0].root, QStringLiteral("E:"));
}

// The first failing photo decides what the caller gets: the failure itself,
// or the committed photos with it. Drive records are saved either way.
TEST_F(ReviewCommitterTest, AFailureEndsTheCommitAndKeepsWhatWentBefore) {
  struct Case {
    const char* failingPath;
    int committedBefore;
  };
  // The commit below runs e1, e2, c4, c3. With a.jpg failing nothing has been committed yet; with
  // d.jpg, which is c4, both E: photos are through and c3 is not reached.
  for (const Case& c : {Case{"E:\\shots\\a.jpg", 0}, Case{"C:\\Users\\pat\\Pictures\\d.jpg", 2}}) {
    SCOPED_TRACE(c.failingPath);
    world.freeBytes = 10 * kGiB;
    review.calls.clear();
    trash.trashFailure = [&c](const std::string& path) -> std::optional<ScriptedTrashEngine::Failure> {
      if (path == c.failingPath) return ScriptedTrashEngine::Failure::declared("disk on fire");
      return std::nullopt;
    };

    const std::exception_ptr failure = testing::waitForFailure(committer()->commit({e1, e2, c4, c3}, nullptr));

    ASSERT_TRUE(failure);
    // With nothing committed the caller must get the plain failure, not one wrapped as a partial
    // commit. The catch-all is there because its type does not matter; the text is checked after
    // it.
    if (c.committedBefore == 0) {
      bool partial = false;
      try {
        std::rethrow_exception(failure);
      } catch (const PartialCommitException&) {
        partial = true;
      } catch (...) {
      }
      EXPECT_FALSE(partial);
      EXPECT_TRUE(describeException(failure).contains(QStringLiteral("disk on fire")));
    } else {
      // No catch-all here: any other exception leaves the test body and fails the test.
      try {
        std::rethrow_exception(failure);
      } catch (const PartialCommitException& partial) {
        EXPECT_EQ(partial.committed(), 2);
        EXPECT_TRUE(partial.toString().startsWith(QStringLiteral("Commit failed after 2 photos: ")));
        EXPECT_TRUE(partial.toString().contains(QStringLiteral("disk on fire")));
      }
      // Records are kept per copied photo, not per drive: e1 and e2 are both on E: and still make
      // two.
      EXPECT_EQ(driveRecords().size(), 2u);
    }
    EXPECT_EQ(review.calls.first(), QStringLiteral("busy"));
    EXPECT_EQ(review.calls.last(), QStringLiteral("idle"));
    // Busy and idle are always there, with one line per committed photo between them: 2 entries in
    // the first case, 4 in the second. The failing photo adds none.
    EXPECT_EQ(review.calls.size(), 2 + c.committedBefore);
    EXPECT_TRUE(logHas(QStringLiteral("\"ev\":\"commit_failed\"")));
  }
}

TEST_F(ReviewCommitterTest, ASkipCopyConsentDeletesTheOffDrivePhotosForGoodWithoutDriveRecords) {
  // There is plenty of room, so the consent is the sole reason for deleting e1 and e2 for good. It
  // does not name c3, which goes to Zandel's Trash as usual.
  world.freeBytes = 100 * kGiB;
  const auto consent = std::make_shared<const PermanentDeleteConsent>(QSet<std::int64_t>{1, 2});

  const CommitResult result = await(committer()->commit({e1, c3, e2}, consent));

  ASSERT_EQ(result.committed(), 3);
  EXPECT_EQ(result.committedEntries[0]->kind, DeleteKind::permanent);
  EXPECT_EQ(result.committedEntries[1]->kind, DeleteKind::zandelTrash);
  EXPECT_EQ(result.committedEntries[2]->kind, DeleteKind::permanent);
  EXPECT_EQ(trash.permanentlyDeleted, (QStringList{"E:\\shots\\a.jpg", "E:\\shots\\b.jpg"}));
  EXPECT_TRUE(driveRecords().empty());
  EXPECT_TRUE(logHas(QStringLiteral("\"ev\":\"commit_skip_copy\"")));
}

// After the no-room dialogs the commit was called without a consent; the
// photos are deleted under the one the dialogs gave.
TEST_F(ReviewCommitterTest, TheNoRoomConsentIsTheOneThePermanentDeleteUses) {
  // The free space equals e1's size exactly, and the test expects that to count as no room
  // already.
  world.freeBytes = kGiB;
  auto shared = committer([](OffDriveSpacePlan space) -> QCoro::Task<ConsentPtr> {
    QSet<std::int64_t> ids;
    for (const PhotoDto& photo : space.photos()) ids.insert(photo.id);
    co_return std::make_shared<const PermanentDeleteConsent>(ids);
  });

  const CommitResult result = await(shared->commit({e1, c3}, nullptr));

  ASSERT_EQ(result.committed(), 2);
  EXPECT_EQ(result.committedEntries[0]->kind, DeleteKind::permanent);
  EXPECT_EQ(trash.permanentlyDeleted, QStringList{QStringLiteral("E:\\shots\\a.jpg")});
  // That log entry belongs to a consent the caller brings along; this commit was called without
  // one.
  EXPECT_FALSE(logHas(QStringLiteral("commit_skip_copy")));
}

TEST_F(ReviewCommitterTest, UndoRestoresOnlyTrashedEntriesAndQueuesThemAgainInCommitOrder) {
  world.freeBytes = 100 * kGiB;
  auto shared = committer();
  const auto consent = std::make_shared<const PermanentDeleteConsent>(QSet<std::int64_t>{1});
  // The ids run 4, 1, 3, so the expected "queued 4, queued 3" tells commit order from id order.
  // Photo 1 has a consent and is deleted for good, which leaves undo nothing to restore.
  const CommitResult result = await(shared->commit({c4, e1, c3}, consent));
  ASSERT_EQ(result.committed(), 3);
  // Cleared so that the checks below see what undo did and not the commit before it.
  review.calls.clear();
  trash.log.clear();

  await(shared->undo(result.committedEntries));

  EXPECT_TRUE(result.committedEntries[0]->undone);
  EXPECT_FALSE(result.committedEntries[1]->undone);  // deleted for good
  EXPECT_TRUE(result.committedEntries[2]->undone);
  EXPECT_EQ(review.calls, (QStringList{"busy", "queued 4", "queued 3", "idle"}));
  // Restoring the file is not enough: the stored decision is set back to delete, so the photo is
  // pending again for the engine as well as for the review.
  EXPECT_EQ(trash.log.filter(QStringLiteral("setDecision")),
            (QStringList{"setDecision 4 delete", "setDecision 3 delete"}));
  EXPECT_EQ(review.errors, 0);
}

TEST_F(ReviewCommitterTest, AfterTheReviewHasGoneTheEngineCallsRunButTheReviewIsNotTouched) {
  world.freeBytes = 100 * kGiB;
  auto shared = committer();
  const CommitResult result = await(shared->commit({c3}, nullptr));
  review.mounted = false;
  review.calls.clear();

  await(shared->undo(result.committedEntries));
  await(shared->finalize(result.committedEntries));

  // The restore itself still went through. The review heard nothing of it, not even busy or idle.
  EXPECT_TRUE(result.committedEntries[0]->undone);
  EXPECT_TRUE(review.calls.isEmpty());
}

TEST_F(ReviewCommitterTest, ClearingAPendingDeleteClearsTheStoredDecisionThenTheReviews) {
  auto shared = committer();
  await(shared->clearPendingDelete(c3));
  // Undo stores "delete" through the same engine call; here "none" takes the photo off the pending
  // list. No busy span is reported around it.
  EXPECT_EQ(trash.log.filter(QStringLiteral("setDecision")), QStringList{QStringLiteral("setDecision 3 none")});
  EXPECT_EQ(review.calls, QStringList{QStringLiteral("cleared 3")});
}

}  // namespace
}  // namespace zandel
