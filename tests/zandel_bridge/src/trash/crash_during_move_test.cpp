// A process killed between any two steps of a move into the application's
// trash: after a restart the photo is at its place or listed in the trash,
// never neither. The move runs in a forked child that the test kills the
// moment it reaches the step.
#include <gtest/gtest.h>

#include "killed_at_step.h"
#include "photo_files.h"
#include "trash/file_ops.h"
#include "trash/trash_store.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

enum class Afterwards {
  untouched,  // the photo is at its place and nothing is listed
  duplicate,  // at its place and listed
  moved,      // listed only
};

struct CrashCase {
  const char* name;
  bool otherVolume;
  TrashStep killedAt;
  Afterwards afterwards;
};

using CrashDuringMove = KilledAtStepTest<CrashCase>;

TEST_P(CrashDuringMove, LeavesThePhotoRecoverable) {
  const CrashCase& c = GetParam();
  const fs::path photo = photoFolder() / "IMG_0042.jpg";
  const std::string bytes = placePhoto(photo);
  ASSERT_TRUE(killAtStep([&] { return TrashStore::open(scratch / "data", nullptr); }, c.killedAt,
                         [&](TrashStore& store) { (void)store.trashPhoto(utf8Of(photo), std::nullopt, false); }));

  // The restart: opening the trash finishes or undoes the interrupted move.
  auto opened = TrashStore::open(scratch / "data", nullptr);
  ASSERT_TRUE(opened.ok()) << opened.error();
  TrashStore& store = *opened.value();
  const auto listed = store.listTrash().value();
  const bool atPlace = fs::exists(photo);
  EXPECT_TRUE(atPlace || !listed.empty()) << "the photo is lost";
  EXPECT_TRUE(fs::is_empty(store.folder() / "tmp"));

  switch (c.afterwards) {
    case Afterwards::untouched:
      EXPECT_TRUE(holds(photo, bytes));
      EXPECT_TRUE(listed.empty());
      EXPECT_TRUE(fs::is_empty(store.folder() / "files")) << "an undone move leaves no copy";
      return;
    case Afterwards::duplicate:
      EXPECT_TRUE(holds(photo, bytes));
      break;
    case Afterwards::moved:
      EXPECT_FALSE(atPlace);
      break;
  }
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(holds(pathFromUtf8(listed[0].trashPath), bytes));
  auto restored = store.restoreFromTrash(listed[0].entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  EXPECT_TRUE(holds(pathFromUtf8(restored.value().restoredPath), bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CrashDuringMove,
    ::testing::Values(CrashCase{"OneVolumeBeforeRename", false, TrashStep::pendingRowWritten, Afterwards::untouched},
                      CrashCase{"OneVolumeAfterRename", false, TrashStep::copyInPlace, Afterwards::moved},
                      CrashCase{"OneVolumeAfterCommit", false, TrashStep::rowCommitted, Afterwards::moved},
                      CrashCase{"OtherVolumeBeforeCopy", true, TrashStep::pendingRowWritten, Afterwards::untouched},
                      CrashCase{"OtherVolumeCopyFlushed", true, TrashStep::copyFlushed, Afterwards::untouched},
                      CrashCase{"OtherVolumeCopyVerified", true, TrashStep::copyVerified, Afterwards::untouched},
                      CrashCase{"OtherVolumeCopyInPlace", true, TrashStep::copyInPlace, Afterwards::untouched},
                      CrashCase{"OtherVolumeBeforeDelete", true, TrashStep::rowCommitted, Afterwards::duplicate},
                      CrashCase{"OtherVolumeAfterDelete", true, TrashStep::originalDeleted, Afterwards::moved}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandel::engine::trash
