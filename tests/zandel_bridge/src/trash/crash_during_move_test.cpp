// A process killed between any two steps of a move into the application's
// trash: after a restart the photo is at its place or listed in the trash,
// never neither. The move runs in a forked child that the test kills the
// moment it reaches the step.
#include <csignal>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "photo_files.h"
#include "scratch_folder.h"
#include "second_drive.h"
#include "trash/file_ops.h"
#include "trash/trash_store.h"

namespace zandel::engine::trash {
namespace {

using testing::holds;
using testing::placePhoto;
using testing::ScratchFolder;
using testing::SecondDrive;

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

// Runs the move in a child process and kills it at `step`; false when the
// child never got there.
::testing::AssertionResult killMoveAt(const fs::path& data, const fs::path& photo, TrashStep step) {
  int reached[2];
  if (::pipe(reached) != 0) return ::testing::AssertionFailure() << "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return ::testing::AssertionFailure() << "cannot fork";
  if (child == 0) {
    ::close(reached[0]);
    auto opened = TrashStore::open(data, nullptr);
    if (!opened.ok()) ::_exit(3);
    opened.value()->setStepHook([&](TrashStep now) {
      if (now != step) return;
      const char signal = 1;
      (void)!::write(reached[1], &signal, 1);
      for (;;) ::pause();
    });
    (void)opened.value()->trashPhoto(utf8Of(photo), std::nullopt, false);
    ::_exit(4);
  }
  ::close(reached[1]);
  char signal = 0;
  const bool got = ::read(reached[0], &signal, 1) == 1;
  ::close(reached[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!got) return ::testing::AssertionFailure() << "the move never reached the step (exit " << status << ")";
  return ::testing::AssertionSuccess();
}

class CrashDuringMove : public ::testing::TestWithParam<CrashCase> {
 protected:
  void SetUp() override {
    if (GetParam().otherVolume) {
      if (auto why = SecondDrive::whyUnavailable()) GTEST_SKIP() << *why;
      drive = std::make_unique<SecondDrive>(scratch / "drive", 16 << 20);
    }
  }
  void TearDown() override { drive.reset(); }

  ScratchFolder scratch;
  std::unique_ptr<SecondDrive> drive;
};

TEST_P(CrashDuringMove, LeavesThePhotoRecoverable) {
  const CrashCase& c = GetParam();
  const fs::path photo = (drive ? drive->path() : scratch.path()) / "photos/IMG_0042.jpg";
  const std::string bytes = placePhoto(photo);
  ASSERT_TRUE(killMoveAt(scratch / "data", photo, c.killedAt));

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
