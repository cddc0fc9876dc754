/*
 * Feeds one sample in the format of Linux's mountinfo to MountTable::parse and queries the result
 * in two ways: holding finds the mount a path lies on, at the mount on exactly that point. The
 * tests share the sample, so a line added to it can shift the count and index checked below.
 */
#include "services/platform/mount_table.h"

#include <gtest/gtest.h>

namespace zandel {
namespace {

const QByteArray kMountInfo =
    "22 28 0:21 / /proc rw,relatime shared:12 - proc proc rw\n"
    "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "40 28 8:17 / /media/ann/My\\040Card rw,nosuid shared:30 master:2 - vfat /dev/sdb1 rw,fmask=0022\n"
    "41 28 0:50 / /media/ann/My rw - tmpfs tmpfs rw\n"
    "42 28 0:51 / /data rw - tmpfs tmpfs rw\n"
    "43 42 0:52 / /data rw - tmpfs second rw\n"
    "broken line without the separator\n"
    "44 28 x:y / /bad rw - tmpfs tmpfs rw\n";

TEST(MountTable, DecodesEscapesAndSkipsMalformedLines) {
  const MountTable table = MountTable::parse(kMountInfo);
  // Eight lines less two malformed ones, the one without a separator and the one with device
  // "x:y", leave six. The card's "8:17" becomes major 8 and minor 17.
  ASSERT_EQ(table.entries().size(), 6);
  const MountEntry card = table.entries()[2];
  EXPECT_EQ(card.mountPoint, QStringLiteral("/media/ann/My Card"));
  EXPECT_EQ(card.fsType, QStringLiteral("vfat"));
  EXPECT_EQ(card.source, QStringLiteral("/dev/sdb1"));
  EXPECT_EQ(card.major, 8u);
  EXPECT_EQ(card.minor, 17u);
}

TEST(MountTable, LongestWholeComponentPrefixHoldsThePath) {
  const MountTable table = MountTable::parse(kMountInfo);
  // Dot segments are resolved before the search, so "/home/ann/../../proc/x" is looked up as
  // "/proc/x".
  const std::pair<const char*, const char*> cases[] = {
      {"/media/ann/My Card/DCIM/a.jpg", "/media/ann/My Card"},
      {"/media/ann/My Card", "/media/ann/My Card"},
      {"/media/ann/My/x", "/media/ann/My"},
      {"/media/ann/Mystery/x", "/"},  // "/media/ann/My" is not a folder of it
      {"/proc/1/status", "/proc"},
      {"/home/ann/../../proc/x", "/proc"},
      {"/", "/"},
  };
  for (const auto& [path, mountPoint] : cases) {
    const auto entry = table.holding(QString::fromUtf8(path));
    ASSERT_TRUE(entry) << path;
    EXPECT_EQ(entry->mountPoint, QString::fromUtf8(mountPoint)) << path;
  }
  EXPECT_FALSE(table.holding(QStringLiteral("relative/path")));
}

TEST(MountTable, TheLastMountOnAPointIsTheOneInSight) {
  const MountTable table = MountTable::parse(kMountInfo);
  // Both /data lines match at equal length; the later mount covers the earlier one.
  EXPECT_EQ(table.holding(QStringLiteral("/data/x"))->source, QStringLiteral("second"));
  EXPECT_EQ(table.at(QStringLiteral("/data"))->source, QStringLiteral("second"));
  EXPECT_EQ(table.at(QStringLiteral("/data/")), table.at(QStringLiteral("/data")));
  // Mounts lie below this folder but none on it, and at does not fall back to a parent.
  EXPECT_FALSE(table.at(QStringLiteral("/media/ann")));
}

}  // namespace
}  // namespace zandel
