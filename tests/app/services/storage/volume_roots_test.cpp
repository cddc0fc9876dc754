/*
 * Checks how a path is turned into the root of its volume, how such a root is shown and compared,
 * and which folder is taken for the trash. The Windows cases need no Windows host: while a
 * FakePlatform that pretends Windows is in scope, roots are read from the spelling of the path,
 * and once it is gone the real mount points decide. The last test ends its process on purpose
 * while a pool thread is still asking the platform.
 */
#include "services/storage/volume_roots.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <cstdlib>

#include "services/platform/platform.h"

#include "app/app_test_env.h"
#include "app/fake_platform.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::FakePlatform;

struct RootCase {
  const char* path;
  std::optional<QString> root;
};

TEST(WindowsVolumeRoot, DriveLettersAndSharesBySpelling) {
  // Separators may be of either kind and doubled: "\/NAS\/Photos/x" gives "\\NAS\Photos". A drive
  // letter is put in upper case, but the names of a share keep theirs. A server without a share
  // has no root, nor has a relative path.
  const RootCase cases[] = {
      {"c:", QStringLiteral("C:")},
      {"C:\\x", QStringLiteral("C:")},
      {"e:/Photos/a.jpg", QStringLiteral("E:")},
      {"\\\\srv\\share\\dir\\f.jpg", QStringLiteral("\\\\srv\\share")},
      {"//srv/share/f.jpg", QStringLiteral("\\\\srv\\share")},
      {"\\/NAS\\/Photos/x", QStringLiteral("\\\\NAS\\Photos")},
      {"\\\\srv", std::nullopt},
      {"photos\\a.jpg", std::nullopt},
      {"a.jpg", std::nullopt},
      {"/home/ann/a.jpg", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(windowsVolumeRoot(QString::fromUtf8(c.path)), c.root) << c.path;
}

TEST(VolumeDisplayName, LettersAndSharesAsTheyAreOthersByLastComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"E:", "E:"}, {"\\\\nas\\photos", "\\\\nas\\photos"}, {"/Volumes/Card", "Card"}, {"/media/ann/CARD/", "CARD"},
      {"/", "/"},
  };
  for (const auto& [root, shown] : cases) EXPECT_EQ(volumeDisplayName(QString::fromUtf8(root)), shown) << root;
}

TEST(IsSameVolume, IgnoresLetterCaseOnWindowsOnly) {
  {
    FakePlatform platform;
    platform.pretendWindows();
    EXPECT_TRUE(isSameVolume(QStringLiteral("E:"), QStringLiteral("e:")));
    // Both roots keep the letter case of their paths, "\\NAS\Photos" and "\\nas\photos", so the
    // comparison itself has to ignore it.
    EXPECT_TRUE(isSameVolume(*windowsVolumeRoot(QStringLiteral("\\\\NAS\\Photos\\a.jpg")),
                             *windowsVolumeRoot(QStringLiteral("//nas/photos/b.jpg"))));
    EXPECT_FALSE(isSameVolume(QStringLiteral("C:"), QStringLiteral("D:")));
  }
  EXPECT_FALSE(isSameVolume(QStringLiteral("/media/Card"), QStringLiteral("/media/card")));
}

TEST(TrashLocationForPlatform, WindowsTakesAppDataThenUserProfile) {
  FakePlatform platform;
  platform.pretendWindows();
  platform.environmentValues = {{QStringLiteral("APPDATA"), QStringLiteral("C:\\Users\\ann\\AppData\\Roaming")},
                                {QStringLiteral("USERPROFILE"), QStringLiteral("D:\\Users\\ann")}};
  EXPECT_EQ(trashLocationForPlatform(), QStringLiteral("C:\\Users\\ann\\AppData\\Roaming"));
  // A nullopt value hides the variable, so the next choice is taken; with both hidden there is no
  // location.
  platform.environmentValues[QStringLiteral("APPDATA")] = std::nullopt;
  EXPECT_EQ(trashLocationForPlatform(), QStringLiteral("D:\\Users\\ann"));
  platform.environmentValues[QStringLiteral("USERPROFILE")] = std::nullopt;
  EXPECT_EQ(trashLocationForPlatform(), std::nullopt);
}

TEST(TrashLocationForPlatform, ElsewhereTheApplicationDataFolder) {
  AppTestEnv env;
  EXPECT_EQ(trashLocationForPlatform(), env.root());
}

TEST(ProbeVolumeRoot, WindowsBySpellingElsewhereByMountPoint) {
  {
    FakePlatform platform;
    platform.pretendWindows();
    EXPECT_EQ(QCoro::waitFor(probeVolumeRoot(QStringLiteral("c:\\Photos\\a.jpg"))), QStringLiteral("C:"));
    EXPECT_EQ(QCoro::waitFor(probeVolumeRoot(QStringLiteral("photos\\a.jpg"))), std::nullopt);
  }
  // /proc is a mount point of its own on every Linux system; a path below it
  // that does not exist still lies on it.
  EXPECT_EQ(QCoro::waitFor(probeVolumeRoot(QStringLiteral("/proc/self/status"))), QStringLiteral("/proc"));
  EXPECT_EQ(QCoro::waitFor(probeVolumeRoot(QStringLiteral("/proc/no-such-folder/x.jpg"))), QStringLiteral("/proc"));
  EXPECT_EQ(QCoro::waitFor(probeVolumeRoot(QString())), std::nullopt);
}

TEST(VolumeQueryPoolDeathTest, AQueryStillRunningWhenTheProcessEndsStillHasItsPlatform) {
  // The pool is never waited for, so a query may outlive main's end.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits only after the first answer has come back, so the pool's thread is sure to be
  // inside its loop when the statics are torn down. The flag is static because that thread goes on
  // writing to it during the exit.
  EXPECT_EXIT(
      {
        static std::atomic<bool> asking{false};
        volumeQueryPool()->start([] {
          // Many rounds keep the query busy well past the call to exit.
          for (int i = 0; i < 200000; ++i) {
            (void)Platform::instance().mountPointOf(QStringLiteral("/"));
            asking = true;
          }
        });
        while (!asking) QThread::yieldCurrentThread();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zandel
