/*
 * Exercises the helpers that find the app's folders and the eviction that holds mirror folders to
 * a size cap. The folder tests compare paths with the root of a temporary environment. The
 * eviction tests fill a mirror folder with files of known size and age, run evictToSizeCap() and
 * compare both the returned counts and the names left on disk. Because eviction deletes files, the
 * last test checks which folders it accepts and that a file elsewhere survives.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/app_test_env.h"
#include "services/phone_libraries/preview_cache.h"
#include "services/storage/app_paths.h"
#include "services/storage/app_support_root.h"
#include "services/storage/folder_access.h"
#include "services/storage/pictures_folder.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::failsWith;

TEST(AppSupportRoot, IsCachedOnceAndNotLookedUpAgain) {
  AppTestEnv env;
  EXPECT_EQ(AppSupportRoot::cachedPath(), std::nullopt);
  QCoro::waitFor(AppSupportRoot::init());
  EXPECT_EQ(AppSupportRoot::cachedPath(), env.root());

  QTemporaryDir elsewhere;
  AppPaths::overrideSupportRootForTesting(elsewhere.path());
  // The override now points elsewhere, so a second lookup would change the cached path; that it
  // still equals env.root() shows init() kept the first answer.
  QCoro::waitFor(AppSupportRoot::init());
  EXPECT_EQ(AppSupportRoot::cachedPath(), env.root());
  // The Android cache root is asked afresh every time.
  EXPECT_EQ(QCoro::waitFor(androidCacheRoot()), QDir(elsewhere.path()).filePath(QStringLiteral("mediastore_cache")));
}

TEST(FolderAccess, CompletesAtOnceAndKeepsNothingOnDesktops) {
  AppTestEnv env;
  // Hidden entries are listed too, so that a dot file written by restoreAll() or remember() would
  // show up in the comparison at the end.
  const auto before = QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  auto restored = FolderAccess::instance().restoreAll();
  auto one = FolderAccess::instance().remember(QStringLiteral("/photos"));
  auto many = FolderAccess::instance().remember(QStringList{QStringLiteral("/photos")});
  // Ready before any event loop ran: nothing was asked of the system.
  EXPECT_TRUE(restored.isReady());
  EXPECT_TRUE(one.isReady());
  EXPECT_TRUE(many.isReady());
  EXPECT_EQ(QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

TEST(PicturesFolder, OnlyWhenTheFolderExists) {
  const QString pictures = QDir::home().filePath(QStringLiteral("Pictures"));  // the test's private home
  // Cleared first, so that the nullopt answer does not depend on a folder left by an earlier run.
  QDir(pictures).removeRecursively();
  EXPECT_EQ(QCoro::waitFor(windowsPicturesFolder()), std::nullopt);
  ASSERT_TRUE(QDir().mkpath(pictures));
  EXPECT_EQ(QCoro::waitFor(windowsPicturesFolder()), pictures);
  QDir(pictures).removeRecursively();
}

// A mirror folder with files of given sizes, the first one oldest. Sizes are
// made by extending files, which takes no room on the disk.
class MirrorFolder : public ::testing::Test {
 protected:
  QString mirror() const { return env_.filePath(QStringLiteral("photos_cache/library")); }
  QString file(int index) const { return QDir(mirror()).filePath(QStringLiteral("p%1.jpg").arg(index)); }
  // File i gets sizes[i] bytes and the name p<i>.jpg. The ASSERT_ macros need a void function, and
  // a failing one leaves fill() but not the test that called it.
  void fill(const QList<qint64>& sizes) {
    QDir().mkpath(mirror());
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < sizes.size(); ++i) {
      QFile f(file(i));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_TRUE(f.resize(sizes[i]));
      // Set after resize(), which would otherwise move the modification time to now, and while the
      // file is open, as setFileTime() requires. With a minute between files, p0 is a day old and
      // p1 60 seconds younger, so the order does not hang on the file system's time resolution.
      ASSERT_TRUE(f.setFileTime(start.addSecs(i * 60), QFileDevice::FileModificationTime));
    }
  }
  CacheEviction evict() { return QCoro::waitFor(evictToSizeCap(mirror())); }
  QStringList remaining() const { return QDir(mirror()).entryList(QDir::Files, QDir::Name); }

  AppTestEnv env_;
};

TEST_F(MirrorFolder, AtTheCapNothingGoes) {
  fill({kMirrorFolderCapBytes - 100, 100});
  // The four values are bytes found, bytes evicted, files found and files evicted. The sizes add
  // up to exactly the cap, so the limit itself is still allowed.
  EXPECT_EQ(evict(), (CacheEviction{kMirrorFolderCapBytes, 0, 2, 0}));
  EXPECT_EQ(remaining().size(), 2);
}

TEST_F(MirrorFolder, OneByteOverEvictsTheOldestFile) {
  // The total is 1 + (cap - 50) + 50, one byte too many. Removing the one-byte p0 brings it to the
  // cap exactly, and eviction has to stop there.
  fill({1, kMirrorFolderCapBytes - 50, 50});
  EXPECT_EQ(evict(), (CacheEviction{kMirrorFolderCapBytes + 1, 1, 3, 1}));
  EXPECT_EQ(remaining(), QStringList({"p1.jpg", "p2.jpg"}));
}

TEST_F(MirrorFolder, TheOldestFileGoesEvenWhenItIsLargerThanTheExcess) {
  // Dropping p1 alone would also make room and lose less, but age decides and not the best fit: p0
  // goes with its 150,000,000 bytes and 60,001,000 remain.
  fill({150'000'000, 60'000'000, 1'000});
  EXPECT_EQ(evict(), (CacheEviction{210'001'000, 150'000'000, 3, 1}));
  EXPECT_EQ(remaining(), QStringList({"p1.jpg", "p2.jpg"}));
}

TEST_F(MirrorFolder, ARecentlyTouchedFileGoesLast) {
  fill({100'000'000, 100'000'000, 100'000'000});
  // p0 was the oldest and becomes the newest, which leaves p1 as the first to go. One eviction
  // takes 300,000,000 bytes down to 200,000,000, and that must fit under the cap for filesEvicted
  // to be 1.
  QCoro::waitFor(touchCacheFile(file(0)));
  EXPECT_EQ(evict().filesEvicted, 1);
  EXPECT_EQ(remaining(), QStringList({"p0.jpg", "p2.jpg"}));
  // No file p7 exists; touching it has to fail and must not create an empty file under that name.
  EXPECT_TRUE(failsWith<CacheEvictionError>(touchCacheFile(file(7))));
  EXPECT_FALSE(QFile::exists(file(7)));
}

TEST_F(MirrorFolder, SubfoldersAreNeitherCountedNorTouched) {
  fill({10});
  const QString nested = QDir(mirror()).filePath(QStringLiteral("sub/big.jpg"));
  QDir().mkpath(QFileInfo(nested).path());
  QFile big(nested);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(kMirrorFolderCapBytes * 2));
  big.close();
  // The nested file is twice the cap, so counting it would force an eviction. The result sees just
  // the 10 bytes of p0.
  EXPECT_EQ(evict(), (CacheEviction{10, 0, 1, 0}));
  EXPECT_TRUE(QFile::exists(nested));
}

TEST_F(MirrorFolder, EmptyOrMissingMirrorFolders) {
  QDir().mkpath(mirror());
  // An empty folder is a normal result with zero counts, while a missing one is an error.
  EXPECT_EQ(evict(), (CacheEviction{0, 0, 0, 0}));
  QDir(mirror()).removeRecursively();
  EXPECT_TRUE(failsWith<CacheEvictionError>(evictToSizeCap(mirror())));
}

TEST_F(MirrorFolder, EvictionRefusesEveryOtherFolder) {
  QTemporaryDir photos;
  QFile keep(QDir(photos.path()).filePath(QStringLiteral("holiday.jpg")));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  // One byte over the cap, so an eviction that did run in this folder would have a reason to
  // delete the picture.
  ASSERT_TRUE(keep.resize(kMirrorFolderCapBytes + 1));
  keep.close();
  // These are the accepted shapes: the library cache, the media cache and a folder one level below
  // "folders". A trailing slash makes no difference.
  const QString accepted[] = {
      env_.filePath(QStringLiteral("mediastore_cache/media")),
      env_.filePath(QStringLiteral("mediastore_cache/folders/tree1")),
      env_.filePath(QStringLiteral("photos_cache/library/")),
  };
  for (const QString& folder : accepted) {
    QDir().mkpath(folder);
    EXPECT_EQ(QCoro::waitFor(evictToSizeCap(folder)).filesBefore, 0) << folder.toStdString();
  }
  // Parents of mirror folders and folders inside them are refused, and so is a path that begins
  // with a mirror folder's name but climbs out of it through "..".
  const QString refused[] = {
      photos.path(),
      env_.root(),
      env_.filePath(QStringLiteral("mediastore_cache")),
      env_.filePath(QStringLiteral("mediastore_cache/folders")),
      env_.filePath(QStringLiteral("photos_cache/library/../../..")),
      env_.filePath(QStringLiteral("photos_cache/library/sub")),
  };
  for (const QString& folder : refused) {
    EXPECT_TRUE(failsWith<CacheEvictionError>(evictToSizeCap(folder))) << folder.toStdString();
  }
  // A mirror folder that is a link to somewhere else is refused too.
  QDir(env_.filePath(QStringLiteral("photos_cache/library"))).removeRecursively();
  // The link bears an accepted name, so comparing the path's text is not enough; where it leads
  // has to count. The real folder was removed first because a link cannot be made over an existing
  // name.
  ASSERT_TRUE(QFile::link(photos.path(), env_.filePath(QStringLiteral("photos_cache/library"))));
  EXPECT_TRUE(failsWith<CacheEvictionError>(evictToSizeCap(env_.filePath(QStringLiteral("photos_cache/library")))));
  EXPECT_TRUE(keep.exists());
}

}  // namespace
}  // namespace zandel
