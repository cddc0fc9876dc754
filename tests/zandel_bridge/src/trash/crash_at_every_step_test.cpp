// A process killed between any two steps of a move into the system trash, a
// restore or a purge: after a restart every photo is exactly once in a place
// it can be had back from, and the index agrees with the files. The step runs
// in a forked child that the test kills the moment it reaches the point.
#include <gtest/gtest.h>
#include <unistd.h>

#include "killed_at_step.h"
#include "photo_files.h"
#include "scratch_trash.h"
#include "trash/file_ops.h"
#include "trash/trash_store.h"
#include "trash_consistency.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

enum class Action { trashToSystem, restoreFromApp, restoreFromSystem, purge };

struct StepCase {
  const char* name;
  Action action;
  TrashStep killedAt;
  bool otherVolume = false;  // the photo's folder lies on a second drive
};

class CrashAtEveryStep : public KilledAtStepTest<StepCase> {
 protected:
  void SetUp() override {
    KilledAtStepTest::SetUp();
    if (IsSkipped()) return;
    world = scratchTrashWorld(scratch, photoFolder());
    photo = world.photos / "IMG_0042.jpg";
    bytes = std::string(5000, 'p') + "IMG_0042";
    writeBytes(photo, bytes);
  }

  Fallible<std::unique_ptr<TrashStore>> openStore() { return openScratchTrash(scratch); }

  std::unique_ptr<TrashStore> open() {
    auto opened = openStore();
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened.ok() ? std::move(opened.value()) : nullptr;
  }

  // Puts the photo in the trash the action starts from.
  std::string prepare(Action action) {
    if (action == Action::trashToSystem) return {};
    auto store = open();
    auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, action == Action::restoreFromSystem);
    EXPECT_TRUE(trashed.ok()) << trashed.error();
    EXPECT_EQ(trashed.value().systemTrash, action == Action::restoreFromSystem);
    return trashed.value().entryId;
  }

  // Runs the action in a child and kills it at `step`; false when it never got there.
  ::testing::AssertionResult killAt(Action action, const std::string& entryId, TrashStep step) {
    return killAtStep([&] { return openStore(); }, step,
                      [&](TrashStore& store) {
                        switch (action) {
                          case Action::trashToSystem:
                            (void)store.trashPhoto(utf8Of(photo), std::nullopt, true);
                            break;
                          case Action::restoreFromApp:
                          case Action::restoreFromSystem:
                            (void)store.restoreFromTrash(entryId);
                            break;
                          case Action::purge:
                            (void)store.removeTrashEntries({entryId});
                            break;
                        }
                      });
  }

  TrashWorld world;
  fs::path photo;
  std::string bytes;
};

TEST_P(CrashAtEveryStep, LeavesEveryPhotoOnceAndTheIndexTrue) {
  const StepCase& c = GetParam();
  const std::string entryId = prepare(c.action);
  ASSERT_TRUE(killAt(c.action, entryId, c.killedAt));

  auto store = open();  // the restart
  ASSERT_TRUE(store);
  EXPECT_TRUE(everyPhotoOnce(*store, world, {{bytes, "IMG_0042.jpg"}}, c.action == Action::purge));
  EXPECT_TRUE(indexAgreesWithFiles(*store, world));
  // Whatever is listed comes back whole.
  for (const TrashEntry& entry : store->listTrash().value()) {
    auto restored = store->restoreFromTrash(entry.entryId);
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  }
  EXPECT_TRUE(everyPhotoOnce(*store, world, {{bytes, "IMG_0042.jpg"}}, c.action == Action::purge));
  EXPECT_TRUE(indexAgreesWithFiles(*store, world));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CrashAtEveryStep,
    ::testing::Values(
        StepCase{"SystemTrashPlanned", Action::trashToSystem, TrashStep::systemTrashPlanned},
        StepCase{"SystemTrashReserved", Action::trashToSystem, TrashStep::systemTrashReserved},
        StepCase{"SystemTrashMoved", Action::trashToSystem, TrashStep::systemTrashMoved},
        StepCase{"SystemTrashCommitted", Action::trashToSystem, TrashStep::rowCommitted},
        StepCase{"RestoreAnnounced", Action::restoreFromApp, TrashStep::restoreAnnounced},
        StepCase{"RestorePlaced", Action::restoreFromApp, TrashStep::restorePlaced},
        StepCase{"SystemRestoreAnnounced", Action::restoreFromSystem, TrashStep::restoreAnnounced},
        StepCase{"SystemRestorePlaced", Action::restoreFromSystem, TrashStep::restorePlaced},
        StepCase{"SystemRestoreRecordRemoved", Action::restoreFromSystem, TrashStep::restoreRecordRemoved},
        StepCase{"OtherVolumeRestoreCopyVerified", Action::restoreFromApp, TrashStep::restoreCopyVerified, true},
        StepCase{"OtherVolumeRestorePlaced", Action::restoreFromApp, TrashStep::restorePlaced, true},
        StepCase{"PurgeAnnounced", Action::purge, TrashStep::purgeAnnounced},
        StepCase{"PurgeCopyDeleted", Action::purge, TrashStep::purgeCopyDeleted}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandel::engine::trash
