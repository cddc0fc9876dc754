/*
 * Checks the plan that decides whether photos from other drives fit on the trash's volume. The
 * first test builds plans directly and probes the size rule. The fixture's tests let the planner
 * work out drives, free space and drive identities from a simulated Windows machine, and use its
 * recorded calls to show when no program is run.
 */
#include "services/deletion/off_drive_space.h"
#include "services/deletion/off_drive_commit.h"

#include <gtest/gtest.h>

#include "app/services/deletion/off_drive_world.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;
using testing::OffDriveWorld;
using testing::photoAt;

constexpr qint64 kGiB = OffDriveWorld::kGiB;

TEST(OffDriveSpacePlanTest, RoomMeansTheirSizePlusOneGiBAndUnknownFreeSpaceFits) {
  const QList<PhotoDto> photos{photoAt(1, "E:\\a.jpg", kGiB), photoAt(2, "E:\\b.jpg", kGiB)};
  const QHash<std::int64_t, QString> roots{{1, QStringLiteral("E:")}, {2, QStringLiteral("E:")}};
  // The 1 GiB reserve is no part of neededBytes(); fits() adds it, so 2 GiB of photos call for 3
  // GiB free.
  EXPECT_EQ(OffDriveSpacePlan(photos, roots, 0).neededBytes(), 2 * kGiB);
  EXPECT_TRUE(OffDriveSpacePlan(photos, roots, 3 * kGiB).fits());
  EXPECT_FALSE(OffDriveSpacePlan(photos, roots, 3 * kGiB - 1).fits());
  EXPECT_TRUE(OffDriveSpacePlan(photos, roots, std::nullopt).fits());
  EXPECT_TRUE(OffDriveSpacePlan::empty().fits());
  EXPECT_EQ(OffDriveSpacePlan::empty().neededBytes(), 0);
}

class OffDrivePlanningTest : public ::testing::Test {
 protected:
  OffDriveWorld world;
};

TEST_F(OffDrivePlanningTest, DrivesAreNamedOnceInOrderAndIdentifiedOncePerRoot) {
  world.freeBytes = 100 * kGiB;
  world.serialByRoot.insert(QStringLiteral("E:"), QStringLiteral("AAAA-0001"));
  // "E:" and "e:" are one drive, and a network path has its server and share as root. Photos 1, 3
  // and 4 are thus off-drive but give only two roots.
  const QList<PhotoDto> photos{photoAt(1, "E:\\shots\\a.jpg"), photoAt(2, "C:\\Users\\pat\\b.jpg"),
                               photoAt(3, "\\\\nas\\photos\\2024\\c.jpg"), photoAt(4, "e:\\other\\d.jpg")};

  const OffDriveCommitPlan plan = await(prepareOffDriveCommit(photos, {}, nullptr));

  EXPECT_FALSE(plan.held);
  EXPECT_EQ(plan.space.photos().size(), 3);
  EXPECT_EQ(plan.space.rootOf(2), std::nullopt);
  EXPECT_EQ(plan.space.driveNames(), QStringLiteral("E:, \\\\nas\\photos"));
  EXPECT_EQ(world.volRoots(), (QStringList{"E:", "\\\\nas\\photos"}));
  EXPECT_EQ(plan.identityByRoot.value(QStringLiteral("E:")), std::optional<QString>("serial:AAAA-0001"));
  // No serial is set for the share, so it has no identity, which does not hold the plan.
  EXPECT_EQ(plan.identityByRoot.value(QStringLiteral("\\\\nas\\photos")), std::nullopt);
}

TEST_F(OffDrivePlanningTest, WithoutADataFolderNoPhotoCountsAsOffDrive) {
  // With neither variable set, the trash's volume is unknown and no photo can be told to lie
  // elsewhere.
  world.platform.environmentValues.insert(QStringLiteral("APPDATA"), std::nullopt);
  world.platform.environmentValues.insert(QStringLiteral("USERPROFILE"), std::nullopt);

  const OffDriveSpacePlan space = await(planOffDriveSpace({photoAt(1, "E:\\a.jpg")}));

  EXPECT_TRUE(space.photos().isEmpty());
  EXPECT_TRUE(world.platform.calls().isEmpty());
}

TEST_F(OffDrivePlanningTest, PhotosOnTheTrashVolumeNeedNoRoomAndNoIdentity) {
  // "c:" matches the data folder's "C:" despite the case, and a relative path names no other
  // drive.
  const OffDriveCommitPlan plan =
      await(prepareOffDriveCommit({photoAt(1, "c:\\photos\\a.jpg"), photoAt(2, "relative.jpg")}, {}, nullptr));

  EXPECT_TRUE(plan.space.photos().isEmpty());
  EXPECT_FALSE(plan.held);
  EXPECT_TRUE(world.platform.calls().isEmpty());  // neither free space nor drive identities read
}

}  // namespace
}  // namespace zandel
