/*
 * Runs commitDeletes against a scripted trash engine and a simulated Windows machine whose trash
 * lives on drive C:. Photos on other drives must be copied there, so each test first sets the free
 * space and the answer to the no-room dialogs, then commits and waits for the result. Effects are
 * checked in the returned entries, the engine's call log, the stored drive records and the
 * diagnostics log. A commit is planned as a whole before its first photo is touched, so one that
 * is held leaves no trace but its log line.
 */
#include "services/deletion/delete_commit.h"

#include <gtest/gtest.h>

#include "app/gate.h"
#include "app/services/deletion/off_drive_world.h"
#include "app/services/trash/scripted_trash_engine.h"
#include "services/deletion/partial_commit_exception.h"
#include "services/trash/trash_api.h"
#include "services/trash/trash_drive_store.h"
#include "services/trash/trash_index_lock.h"
#include "src/engine/engine_declared_error.h"

namespace zandel {
namespace {

using testing::await;
using testing::Gate;
using testing::OffDriveWorld;
using testing::photoAt;
using testing::ScriptedTrashEngine;
using testing::ScriptedTrashTest;

constexpr qint64 kGiB = OffDriveWorld::kGiB;

// A consent goes by photo id, so it covers just the photos named here, however the list to commit
// changes afterwards.
ConsentPtr consentFor(const QList<PhotoDto>& photos) {
  QSet<std::int64_t> ids;
  for (const PhotoDto& photo : photos) ids.insert(photo.id);
  return std::make_shared<const PermanentDeleteConsent>(ids);
}

class CommitTest : public ScriptedTrashTest {
 protected:
  // The no-room dialogs: counted, and answered by `answer` (null: declined).
  ConfirmPermanentDelete confirm() {
    // The plan is taken by value, so it lives in the coroutine's own frame and not in the
    // caller's.
    return [this](OffDriveSpacePlan space) -> QCoro::Task<ConsentPtr> {
      // Counted before the answer is given, so a declined question is recorded as well.
      asked << space.photos().size();
      co_return answer ? answer(space) : nullptr;
    };
  }

  // Without a consent argument the commit starts with no permission to skip the copy, and has to
  // ask through confirm() when the room is short.
  CommitResult commit(QList<PhotoDto> photos, ConsentPtr consent = nullptr, CommitHooks hooks = {}) {
    return await(commitDeletes(std::move(photos), std::move(consent), confirm(), std::move(hooks)));
  }

  QStringList trashCalls() const { return trash.log.filter(QStringLiteral("trashPhoto")); }
  std::vector<TrashDriveRecord> driveRecords() const { return await(TrashDriveStore::load()).records(); }

  OffDriveWorld world;
  QList<qsizetype> asked;
  std::function<ConsentPtr(const OffDriveSpacePlan&)> answer;

  // Two photos of 1 GiB each on drive E:, one on the trash's own drive C:.
  const PhotoDto e1 = photoAt(1, "E:\\shots\\a.jpg", kGiB);
  const PhotoDto e2 = photoAt(2, "E:\\shots\\b.jpg", kGiB);
  // On the same drive as the trash, so its 500 bytes add nothing to the off-drive sum.
  const PhotoDto c3 = photoAt(3, "C:\\Users\\pat\\Pictures\\c.jpg", 500);
};

TEST_F(CommitTest, OffDrivePhotosFitWithExactlyTheirSizePlusOneGiBFreeAndKeepTheirDrive) {
  // e1 and e2 take 2 GiB and 1 GiB must stay free on top, so 3 GiB is the smallest amount that
  // fits.
  world.freeBytes = 3 * kGiB;
  world.serialByRoot.insert(QStringLiteral("E:"), QStringLiteral("1a2b-3c4d"));

  const CommitResult result = commit({e1, c3, e2});

  EXPECT_TRUE(asked.isEmpty());
  ASSERT_EQ(result.committed(), 3);
  for (const CommittedDeletePtr& entry : result.committedEntries) {
    EXPECT_EQ(entry->kind, DeleteKind::zandelTrash);
    EXPECT_FALSE(entry->irreversible);
  }
  EXPECT_EQ(result.committedEntries[0]->photo, e1);
  EXPECT_EQ(world.volRoots(), QStringList{QStringLiteral("E:")});  // one lookup per drive
  // The serial set as 1a2b-3c4d is stored in upper case behind "serial:". The list has no record
  // for c3, which needs none because it was already on the trash's drive.
  const std::vector<TrashDriveRecord> expected{
      {result.committedEntries[0]->entryId, QStringLiteral("E:"), QStringLiteral("serial:1A2B-3C4D")},
      {result.committedEntries[2]->entryId, QStringLiteral("E:"), QStringLiteral("serial:1A2B-3C4D")}};
  EXPECT_EQ(driveRecords(), expected);
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"commit_complete","f":{"targets":3,"committed":3,"permanent":0,)")));
}

TEST_F(CommitTest, OneByteLessAndDecliningTheNoRoomDialogsHoldsTheWholeCommit) {
  // One byte below the 3 GiB limit of the test above.
  world.freeBytes = 3 * kGiB - 1;

  const CommitResult result = commit({e1, c3, e2});

  // One question covers both off-drive photos. Declining it holds c3 back too, although c3 needs
  // no extra room.
  EXPECT_EQ(asked, (QList<qsizetype>{2}));
  EXPECT_EQ(result.committed(), 0);
  // The commit stops before its first effect: no delete decision is stored and no drive is looked
  // up.
  EXPECT_TRUE(trash.log.filter(QStringLiteral("setDecision")).isEmpty());
  EXPECT_TRUE(trashCalls().isEmpty());
  EXPECT_TRUE(trash.permanentlyDeleted.isEmpty());
  EXPECT_TRUE(driveRecords().empty());
  EXPECT_TRUE(world.volRoots().isEmpty());
  // The needed bytes are the photos alone, 2 * 1073741824 = 2147483648, without the 1 GiB reserve.
  // The free bytes are 3221225472 - 1 = 3221225471.
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"commit_held_no_room","f":{"offDrive":2,"neededBytes":2147483648,)"
                                    R"("freeBytes":3221225471}})")));
}

// The engine refuses a photo whose file changed since the scan, whether it
// was to be trashed or deleted for good: that photo stays where it is and the
// commit goes on with the others.
TEST_F(CommitTest, APhotoChangedSinceTheScanIsLeftOutAndTheOthersGoOn) {
  // Less than the 3 GiB needed, so with consent e1 and e2 are deleted for good and c3 goes to the
  // trash. The refusal is thereby met on both roads.
  world.freeBytes = kGiB;
  answer = [](const OffDriveSpacePlan& space) { return consentFor(space.photos()); };
  // A declared failure with this wording leaves out a single photo; one that says "access denied"
  // ends the commit, as a later test shows.
  const auto changed = [](const std::string& path) -> std::optional<ScriptedTrashEngine::Failure> {
    if (path.ends_with("a.jpg") || path.ends_with("c.jpg")) {
      return ScriptedTrashEngine::Failure::declared("cannot change \"" + path + "\": it changed since it was scanned");
    }
    return std::nullopt;
  };
  trash.permanentDeleteFailure = changed;
  trash.trashFailure = changed;

  const CommitResult result = commit({e1, c3, e2});

  // e1 is refused as a permanent delete and c3 as a trash move, which leaves e2 as the one commit,
  // a permanent one.
  ASSERT_EQ(result.committed(), 1);
  EXPECT_EQ(result.committedEntries[0]->photo, e2);
  EXPECT_EQ(result.changedSinceScan, (QList<PhotoDto>{e1, c3}));
  EXPECT_EQ(trash.trashScannedSizes[c3.path], std::optional<std::int64_t>(500)) << "the size the scan saw goes along";
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"commit_changed_since_scan","f":{"count":2}})")));
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"commit_complete","f":{"targets":3,"committed":1,"permanent":1,)")));
}

TEST_F(CommitTest, UnknownFreeSpaceCountsAsRoom) {
  // Without a value the simulated fsutil exits with an error, and the plan has no figure to
  // compare with.
  world.freeBytes.reset();

  const CommitResult result = commit({e1, e2});

  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(result.committed(), 2);
  // No serial is set for E: here, so the drive cannot be identified, yet each photo still gets its
  // drive record.
  EXPECT_EQ(driveRecords().size(), 2u);
}

TEST_F(CommitTest, ConsentToTheNoRoomDialogsDeletesTheOffDrivePhotosForGoodAndTrashesTheRest) {
  world.freeBytes = kGiB;
  answer = [](const OffDriveSpacePlan& space) { return consentFor(space.photos()); };

  const CommitResult result = commit({e1, c3, e2});

  ASSERT_EQ(result.committed(), 3);
  EXPECT_EQ(result.committedEntries[0]->kind, DeleteKind::permanent);
  EXPECT_TRUE(result.committedEntries[0]->irreversible);
  // A photo deleted for good has no place in a trash, so there is no entry id to restore it by.
  EXPECT_EQ(result.committedEntries[0]->entryId, QString());
  EXPECT_EQ(result.committedEntries[1]->kind, DeleteKind::zandelTrash);
  EXPECT_EQ(result.committedEntries[2]->kind, DeleteKind::permanent);
  EXPECT_EQ(trash.permanentlyDeleted, (QStringList{"E:\\shots\\a.jpg", "E:\\shots\\b.jpg"}));
  EXPECT_EQ(trashCalls(), QStringList{QStringLiteral("trashPhoto C:\\Users\\pat\\Pictures\\c.jpg")});
  EXPECT_TRUE(driveRecords().empty());
  // Consent given in the no-room dialogs is not logged as a skipped copy; that event belongs to a
  // consent passed in with the commit.
  EXPECT_FALSE(logHas(QStringLiteral("commit_skip_copy")));
}

// The queue can change between the dialogs and the commit; a consent that
// does not name every photo that would be lost is no consent.
TEST_F(CommitTest, ANoRoomConsentThatMissesAnOffDrivePhotoHoldsTheCommit) {
  world.freeBytes = kGiB;
  // The answer names e1 while the plan would also lose e2. The consent is rejected as a whole, so
  // e1 is not deleted either.
  answer = [this](const OffDriveSpacePlan&) { return consentFor({e1}); };

  const CommitResult result = commit({e1, e2});

  EXPECT_EQ(result.committed(), 0);
  EXPECT_TRUE(trash.log.filter(QStringLiteral("setDecision")).isEmpty());
  EXPECT_TRUE(trash.permanentlyDeleted.isEmpty());
}

TEST_F(CommitTest, ASkipCopyConsentForEveryOffDrivePhotoIsUsedEvenWhenTheyWouldFit) {
  // Far more than the 3 GiB needed, so the permanent deletes below follow from the consent and not
  // from a lack of room.
  world.freeBytes = 100 * kGiB;
  const ConsentPtr skipCopy = consentFor({e1, e2});

  const CommitResult result = commit({e1, c3, e2}, skipCopy);

  EXPECT_TRUE(asked.isEmpty());
  // No off-drive photo enters the trash, so there is no drive to identify for a record.
  EXPECT_TRUE(world.volRoots().isEmpty());
  EXPECT_EQ(trash.permanentlyDeleted, (QStringList{"E:\\shots\\a.jpg", "E:\\shots\\b.jpg"}));
  EXPECT_EQ(result.committedEntries[1]->kind, DeleteKind::zandelTrash);
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"commit_skip_copy","f":{"offDrive":2,"bytes":2147483648}})")));
}

TEST_F(CommitTest, ASkipCopyConsentThatMissesAnOffDrivePhotoIsIgnored) {
  const PhotoDto e4 = photoAt(4, "E:\\shots\\d.jpg", 10);
  // It covers e1 and e2 but not e4, and so it does not count even for the two photos it names.
  const ConsentPtr stale = consentFor({e1, e2});

  world.freeBytes = 100 * kGiB;  // room: all go to the trash with their drive
  CommitResult result = commit({e1, e2, e4}, stale);
  EXPECT_TRUE(trash.permanentlyDeleted.isEmpty());
  EXPECT_EQ(result.committed(), 3);
  EXPECT_EQ(driveRecords().size(), 3u);
  EXPECT_FALSE(logHas(QStringLiteral("commit_skip_copy")));

  world.freeBytes = kGiB;  // no room: the dialogs are asked, and declined
  // Its 10 bytes plus the 1 GiB reserve exceed the 1 GiB that is free, and the stale consent does
  // not name it.
  const PhotoDto e5 = photoAt(5, "E:\\shots\\e.jpg", 10);
  result = commit({e5}, stale);
  EXPECT_EQ(asked, (QList<qsizetype>{1}));
  EXPECT_EQ(result.committed(), 0);
}

TEST_F(CommitTest, PhotosTheRecycleBinTakesNeverCountAsOffDrive) {
  trash.setSystemTrashAvailable(true);
  trash.recycleBinTakes = [](const std::string&) { return true; };
  // With no free bytes at all, a single off-drive photo would bring up the dialogs; that none is
  // asked shows that neither photo was counted.
  world.freeBytes = 0;

  const CommitResult result = commit({e1, e2});

  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(world.volRoots().isEmpty());
  ASSERT_EQ(result.committed(), 2);
  EXPECT_EQ(result.committedEntries[0]->kind, DeleteKind::systemTrash);
  EXPECT_TRUE(driveRecords().empty());
}

TEST_F(CommitTest, AThirdPhotoFailingGivesAPartialCommitWithTheFirstTwoAndTheirDriveRecords) {
  world.freeBytes = 100 * kGiB;
  const PhotoDto e4 = photoAt(4, "E:\\shots\\bad.jpg", 10);
  const PhotoDto e5 = photoAt(5, "E:\\shots\\after.jpg", 10);
  trash.trashFailure = [](const std::string& path) -> std::optional<ScriptedTrashEngine::Failure> {
    if (path.ends_with("bad.jpg")) return ScriptedTrashEngine::Failure::declared("access denied");
    return std::nullopt;
  };
  QStringList steps;
  // The first hook runs once, ahead of the photos, and the second after each photo that is
  // committed. Photo 4 fails and photo 5 is not reached, so neither adds a step.
  const CommitHooks hooks{[&] { steps << QStringLiteral("started"); },
                          [&](const CommittedDeletePtr& entry) { steps << QString::number(entry->photo.id); }};

  try {
    commit({e1, e2, e4, e5}, nullptr, hooks);
    FAIL() << "the commit succeeded";
  } catch (const PartialCommitException& e) {
    EXPECT_EQ(e.committed(), 2);
    ASSERT_EQ(e.committedEntries().size(), 2);
    EXPECT_EQ(e.committedEntries()[1]->photo, e2);
    EXPECT_STREQ(e.what(), "Commit failed after 2 photos: access denied");
    // The partial commit wraps the failure and keeps the engine's own exception as its cause.
    EXPECT_THROW(std::rethrow_exception(e.cause()), EngineDeclaredError);
  }
  EXPECT_EQ(steps, (QStringList{"started", "1", "2"}));
  // The records of e1 and e2 are stored although the commit ends in an exception; otherwise the
  // two trashed photos would lose the drive they came from.
  EXPECT_EQ(driveRecords().size(), 2u);
  EXPECT_EQ(trash.decisions[4], std::optional<std::string>("delete"));  // stays queued as a delete
  EXPECT_EQ(trash.decisions.count(5), 0u);                              // never reached
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"commit_failed")")));
  EXPECT_TRUE(logHas(QStringLiteral(R"("targets":4,"committedBeforeFailure":2,)")));
}

TEST_F(CommitTest, AFirstPhotoFailingRaisesTheFailureItself) {
  trash.trashFailure = [](const std::string&) -> std::optional<ScriptedTrashEngine::Failure> {
    return ScriptedTrashEngine::Failure::declared("disk full");
  };
  // Nothing was committed before the failure, so it arrives unwrapped and not as a
  // PartialCommitException.
  EXPECT_THROW(commit({c3}), EngineDeclaredError);
  EXPECT_TRUE(driveRecords().empty());
}

TEST_F(CommitTest, UndoThroughTheTrashFacadeBringsBackTheTrashedPhotosAndLeavesThePermanentOne) {
  world.freeBytes = kGiB;  // no room on C: for the E: photos: they are deleted for good
  answer = [](const OffDriveSpacePlan& space) { return consentFor(space.photos()); };
  // With this, one commit yields all three kinds: e1 is permanent, c3 goes to the system trash and
  // c4 to the application's trash.
  trash.recycleBinTakes = [](const std::string& path) { return path.ends_with("c.jpg"); };
  const PhotoDto c4 = photoAt(4, "C:\\Users\\pat\\Pictures\\d.jpg", 500);
  const CommitResult result = commit({e1, c3, c4});
  ASSERT_EQ(result.committed(), 3);

  const TrashApi api;
  // The restore callback refers to `api`, which must outlive the undo; await finishes it before
  // `api` goes out of scope.
  await(undoCommittedDeletes(
      result.committedEntries, [](const CommittedDelete&) { return std::nullopt; },
      [&api](QString entryId) { return api.restore(std::move(entryId)); },
      [](CommittedDeletePtr) -> QCoro::Task<> { co_return; }));

  // Both kinds of trash are restored through the same facade call, by entry id and in commit
  // order; the permanent entry is not asked for.
  EXPECT_EQ(trash.restoreCalls,
            (QStringList{result.committedEntries[1]->entryId, result.committedEntries[2]->entryId}));
  EXPECT_EQ(result.committedEntries[1]->kind, DeleteKind::systemTrash);
  EXPECT_EQ(result.committedEntries[2]->kind, DeleteKind::zandelTrash);
  EXPECT_FALSE(result.committedEntries[0]->undone);
  EXPECT_TRUE(result.committedEntries[1]->undone);
  EXPECT_TRUE(result.committedEntries[2]->undone);
  EXPECT_TRUE(trash.entries.empty());
}

TEST_F(CommitTest, EachTrashMoveWaitsForTheTrashIndexLock) {
  Gate gate;
  // The holder keeps the lock for as long as the gate is closed, so the commit started next has to
  // queue behind it.
  auto holder = trashIndexLock().run([&]() -> QCoro::Task<> { co_await gate.wait(); });
  auto committing = commitDeletes({c3}, nullptr, confirm());
  // Planned (one synchronous Recycle Bin question), then waiting: nothing
  // of the photo went to the engine yet.
  for (const auto& call : engine.calls()) EXPECT_TRUE(call.sync);

  // The gate must open before either task is awaited, since the holder waits for the gate and the
  // commit for the holder.
  gate.open();
  await(std::move(holder));
  EXPECT_EQ(await(std::move(committing)).committed(), 1);
  EXPECT_EQ(trash.log.filter(QStringLiteral("trashPhoto")).size(), 1);
}

}  // namespace
}  // namespace zandel
