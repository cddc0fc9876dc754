// A second drive for real: a small tmpfs mounted in a private mount namespace,
// so nothing outside this test sees it. The test runs itself again under
// `unshare`; where that is not allowed it is skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "services/storage/drive_check.h"
#include "services/storage/free_disk_space.h"
#include "services/storage/volume_roots.h"
#include "support/files.h"
#include "support/private_mounts.h"

namespace zandel {
namespace {

TEST(SecondDrive, VolumeRootFreeSpaceAndConnectionOfARealMount) {
  if (!testing::insidePrivateMounts()) {
    if (const QString reason = testing::whyNoPrivateMounts(); !reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
    testing::runInPrivateMounts("SecondDrive.VolumeRootFreeSpaceAndConnectionOfARealMount", 120000);
    return;
  }

#ifndef _WIN32
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString outside = QFileInfo(base.path()).canonicalFilePath();
  const QString drive = QDir(outside).filePath(QStringLiteral("CARD"));
  ASSERT_TRUE(QDir().mkpath(drive));
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(drive).constData(), "tmpfs", 0, "size=8m"), 0);
  const QString photo = QDir(drive).filePath(QStringLiteral("DCIM/100/a.jpg"));
  testing::writeFileBytes(photo, QByteArray(1024, 'x'));

  const auto root = QCoro::waitFor(probeVolumeRoot(photo));
  EXPECT_EQ(root, drive);
  const auto outsideRoot = QCoro::waitFor(probeVolumeRoot(QDir(outside).filePath(QStringLiteral("b.jpg"))));
  ASSERT_TRUE(outsideRoot);
  EXPECT_FALSE(isSameVolume(*outsideRoot, drive));
  EXPECT_EQ(volumeDisplayName(drive), QStringLiteral("CARD"));

  const auto freeBefore = QCoro::waitFor(FreeDiskSpace::forPath(QFileInfo(photo).path()));
  ASSERT_TRUE(freeBefore);
  EXPECT_GT(*freeBefore, 7 * 1024 * 1024);
  EXPECT_LE(*freeBefore, 8 * 1024 * 1024);
  testing::writeFileBytes(QDir(drive).filePath(QStringLiteral("big.bin")), QByteArray(2 * 1024 * 1024, 'y'));
  const auto freeAfter = QCoro::waitFor(FreeDiskSpace::forPath(QDir(drive).filePath(QStringLiteral("not/yet"))));
  ASSERT_TRUE(freeAfter);
  EXPECT_LE(*freeAfter, *freeBefore - 2 * 1024 * 1024);

  // A tmpfs has no UUID: the drive is there and cannot be told apart.
  EXPECT_EQ(QCoro::waitFor(identifyDrive(drive)), std::nullopt);
  const TrashDriveRecord record{QStringLiteral("e1"), drive, QStringLiteral("serial:1A2B-3C4D")};
  EXPECT_EQ(QCoro::waitFor(checkDrive(record)), DriveCheck::ok);

  // Unmounted, the empty mount-point folder stays behind: the drive is
  // missing all the same, so nothing is restored onto the disk below.
  ASSERT_EQ(::umount2(QFile::encodeName(drive).constData(), 0), 0);
  ASSERT_TRUE(QFileInfo(drive).isDir());
  EXPECT_EQ(QCoro::waitFor(checkDrive(record)), DriveCheck::missing);
  EXPECT_EQ(QCoro::waitFor(probeVolumeRoot(photo)), outsideRoot);
#endif
}

}  // namespace
}  // namespace zandel
