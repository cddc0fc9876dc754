/*
 * Checks a byte-capped photo cache that drops its least recently used items, and the photo fetch
 * built on top of it. A fetch takes a key out of a mirror path, asks one of two scripted channels
 * for the bytes and keeps them in the shared cache. The fakes log each call, so the tests tell a
 * cache hit from a new read by the number of calls. The support root must be set up before a
 * fetch, because mirror paths are recognised relative to it.
 */
#include "services/phone_libraries/photo_memory_cache.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtTest/QTest>

#include "app/app_test_env.h"
#include "app/services/phone_libraries/fake_native_side.h"
#include "services/phone_libraries/android_media_store.h"
#include "services/storage/app_support_root.h"
#include "services/phone_libraries/apple_photo_library.h"
#include "services/core/async.h"
#include "services/phone_libraries/library_photo_bytes.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::await;
using testing::FakeNativeSide;

QByteArray bytesOf(qsizetype size) { return QByteArray(size, 'p'); }

TEST(PhotoMemoryCache, AHitBecomesTheMostRecentlyUsed) {
  PhotoMemoryCache cache(30);
  cache.store("A", bytesOf(10));
  cache.store("B", bytesOf(10));
  cache.store("C", bytesOf(10));
  EXPECT_EQ(cache.take("A"), bytesOf(10));
  EXPECT_EQ(cache.totalBytes(), 30);  // exactly at the cap: nothing goes
  EXPECT_EQ(cache.keys(), QStringList({"B", "C", "A"}));
  cache.store("D", bytesOf(10));
  EXPECT_EQ(cache.keys(), QStringList({"C", "A", "D"}));
  // 30 held plus 20 new makes 50, so the two oldest, C and A, both go; D's 10 and E's 20 fill the
  // cap again.
  cache.store("E", bytesOf(20));
  EXPECT_EQ(cache.keys(), QStringList({"D", "E"}));
  EXPECT_EQ(cache.totalBytes(), 30);
  EXPECT_EQ(cache.take("B"), std::nullopt);
}

TEST(PhotoMemoryCache, AnItemOverTheCapIsNotKept) {
  PhotoMemoryCache cache(30);
  cache.store("A", bytesOf(10));
  // One byte over the cap. A goes as well, so the cache ends up empty instead of keeping the older
  // item.
  cache.store("huge", bytesOf(31));
  EXPECT_TRUE(cache.keys().isEmpty());
  EXPECT_EQ(cache.totalBytes(), 0);
}

TEST(PhotoMemoryCache, StoringAKeyAgainReplacesItsBytesAndCountsThemOnce) {
  PhotoMemoryCache cache(30);
  cache.store("A", bytesOf(10));
  cache.store("B", bytesOf(10));
  // The old 10 bytes must come off the total: 10 + 15 = 25. Counting both copies of A would give
  // 35, over the cap, and push B out. Storing also moves A behind B, as a hit does.
  cache.store("A", bytesOf(15));
  EXPECT_EQ(cache.keys(), QStringList({"B", "A"}));
  EXPECT_EQ(cache.totalBytes(), 25);
  EXPECT_EQ(cache.take("A"), bytesOf(15));
}

// 150 * 1024 * 1024 = 157,286,400.
TEST(PhotoMemoryCache, TheSharedCacheHoldsUpTo150MiB) { EXPECT_EQ(PhotoMemoryCache::kCapBytes, 157'286'400); }

// The path carries the key for a fetch; the id stays 1 in each photo, so the ids seen on the
// channels can only come from the path.
PhotoDto photoAt(const QString& path) {
  PhotoDto photo;
  photo.id = 1;
  photo.path = path.toStdString();
  return photo;
}

// Fetches through the media store and Apple channels, with the shared cache
// emptied before and after.
class LibraryPhotoBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PhotoMemoryCache::instance().clear();
    await(AppSupportRoot::init());
    // The three answers echo the key they were asked for, so the returned bytes show what was read
    // out of the path.
    mediaStore_.on(QStringLiteral("readBytes"), [this](const ChannelValue& args) {
      return answer_.isNull() ? answer_ : ChannelValue(QByteArray::number(args[QStringLiteral("id")].toInt()));
    });
    mediaStore_.on(QStringLiteral("readFolderPhotoBytes"), [](const ChannelValue& args) {
      return ChannelValue(args[QStringLiteral("key")].toString().toUtf8());
    });
    photoLibrary_.on(QStringLiteral("readData"), [](const ChannelValue& args) {
      return ChannelValue(args[QStringLiteral("id")].toString().toUtf8());
    });
  }
  void TearDown() override { PhotoMemoryCache::instance().clear(); }
  QString inMirror(const QString& relative) const { return env_.filePath(relative); }

  // Members are destroyed in reverse order, so both fakes leave the hub before the environment
  // goes.
  AppTestEnv env_;
  FakeNativeSide mediaStore_{AndroidMediaStore::kChannel};
  FakeNativeSide photoLibrary_{ApplePhotoLibrary::kChannel};
  // Only null or not null matters here; the value true itself is never sent as a reply.
  ChannelValue answer_ = true;  // null: the library has nothing
};

// Each shape hides its key differently: the media name gives the number before the underscore, the
// folder name loses only its last extension (doc.1.jpg becomes doc.1), and the library name has
// its underscores turned back into slashes (A_L0_001 becomes A/L0/001).
TEST_F(LibraryPhotoBytesTest, EachMirrorShapeReadsThroughItsAdapterOnce) {
  struct Case {
    QString path;
    QByteArray bytes;
  };
  const QList<Case> cases{
      {inMirror("mediastore_cache/media/123_456.jpg"), "123"},
      {inMirror("mediastore_cache/folders/tree/doc.1.jpg"), "doc.1"},
      {inMirror("photos_cache/library/A_L0_001.heic"), "A/L0/001"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(isKnownCachePath(c.path)) << c.path.toStdString();
    EXPECT_EQ(await(fetchPhotoBytes(photoAt(c.path))), c.bytes);
    EXPECT_EQ(await(fetchPhotoBytes(photoAt(c.path))), c.bytes);  // from memory
  }
  // Six fetches, but one call for each path: the second fetch of a path never reaches a channel.
  EXPECT_EQ(mediaStore_.methods(), QStringList({"readBytes", "readFolderPhotoBytes"}));
  EXPECT_EQ(photoLibrary_.methods(), QStringList({"readData"}));
  EXPECT_EQ(PhotoMemoryCache::instance().totalBytes(), 3 + 5 + 8);
}

// The first two paths lie outside the mirror. The last two lie inside it but their names yield no
// key, so the fetch has to stop before it asks a channel.
TEST_F(LibraryPhotoBytesTest, PathsWithoutAReadableKeyGiveNothingWithoutAsking) {
  const QStringList paths{
      "/home/someone/Pictures/IMG_1.jpg",
      "/home/someone/Pictures/folders/Holiday/IMG_1.jpg",  // an ordinary folder named "folders"
      inMirror("mediastore_cache/media/abc_456.jpg"),      // no media store id
      inMirror("photos_cache/library/plain.jpg"),          // no encoded asset id
  };
  for (const QString& path : paths) {
    EXPECT_EQ(await(fetchPhotoBytes(photoAt(path))), std::nullopt) << path.toStdString();
  }
  EXPECT_FALSE(isKnownCachePath(paths[0]));
  EXPECT_FALSE(isKnownCachePath(paths[1]));
  EXPECT_TRUE(mediaStore_.calls().isEmpty());
  EXPECT_TRUE(photoLibrary_.calls().isEmpty());
  EXPECT_TRUE(PhotoMemoryCache::instance().keys().isEmpty());
}

TEST_F(LibraryPhotoBytesTest, NothingFromTheLibraryIsNotKeptAndAskedForAgain) {
  const QString path = inMirror("mediastore_cache/media/7_1.jpg");
  answer_ = ChannelValue();
  EXPECT_EQ(await(fetchPhotoBytes(photoAt(path))), std::nullopt);
  answer_ = true;
  EXPECT_EQ(await(fetchPhotoBytes(photoAt(path))), QByteArray("7"));
  // Two calls for one path: the empty answer was not remembered, so photos that appear later can
  // still be read.
  EXPECT_EQ(mediaStore_.callsOf(QStringLiteral("readBytes")).size(), 2);
}

TEST_F(LibraryPhotoBytesTest, AFailedReadIsRaisedAndKeepsNothing) {
  mediaStore_.on(QStringLiteral("readBytes"),
                 [](const ChannelValue&) -> ChannelValue { throw testing::nativeError(); });
  const QString path = inMirror("mediastore_cache/media/7_1.jpg");
  EXPECT_THROW(await(fetchPhotoBytes(photoAt(path))), ChannelErrorReply);
  EXPECT_TRUE(PhotoMemoryCache::instance().keys().isEmpty());
  // With no handler left the hub raises another error, and that one must reach the caller too
  // instead of turning into an empty result.
  ChannelHub::instance().removeHandler(AndroidMediaStore::kChannel);
  EXPECT_THROW(await(fetchPhotoBytes(photoAt(path))), ChannelNoHandler);
}

TEST_F(LibraryPhotoBytesTest, BeforeTheSupportFolderIsKnownNoPathIsACopy) {
  // The path has the same form as in the tests above, so only the forgotten root can make the
  // difference.
  AppSupportRoot::resetForTesting();
  const QString path = inMirror("mediastore_cache/media/7_1.jpg");
  EXPECT_FALSE(isKnownCachePath(path));
  EXPECT_EQ(await(fetchPhotoBytes(photoAt(path))), std::nullopt);
  EXPECT_TRUE(mediaStore_.calls().isEmpty());
}

TEST_F(LibraryPhotoBytesTest, PrefetchFetchesOnlyWhatIsMissingAndSwallowsFailures) {
  QStringList uncaught;
  // The handler holds a reference to the local list, so it has to be replaced before this test
  // returns.
  setUncaughtAsyncErrorHandler([&](std::exception_ptr, const QString& where) { uncaught << where; });
  const QString cached = inMirror("mediastore_cache/media/7_1.jpg");
  await(fetchPhotoBytes(photoAt(cached)));
  prefetchPhotoBytes(photoAt(cached));
  prefetchPhotoBytes(photoAt("/home/someone/Pictures/IMG_1.jpg"));

  mediaStore_.on(QStringLiteral("readBytes"),
                 [](const ChannelValue&) -> ChannelValue { throw testing::nativeError(); });
  prefetchPhotoBytes(photoAt(inMirror("mediastore_cache/media/8_1.jpg")));
  // A prefetch hands back nothing to await, so the event loop must run until its call arrives. The
  // two calls are the first fetch of 7 and the prefetch of 8; the cached photo and the ordinary
  // path add none.
  EXPECT_TRUE(QTest::qWaitFor([&] { return mediaStore_.calls().size() == 2; }));
  // One more round of events, so that a failure left uncaught could be reported before the list is
  // checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(mediaStore_.callsOf(QStringLiteral("readBytes"))[1].arguments[QStringLiteral("id")].toInt(), 8);
  EXPECT_TRUE(uncaught.isEmpty());
  setUncaughtAsyncErrorHandler({});
}

}  // namespace
}  // namespace zandel
