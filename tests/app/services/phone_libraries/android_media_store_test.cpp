/*
 * Tests the Android side of the photo mirror: images are queried from a scripted native channel,
 * copied into a cache folder and pruned once they are no longer in the library. The fixture's
 * handlers answer from an in-memory list, which tests alter between two preparations to imitate
 * edits and deletions. Outcomes are read from the files in the mirror, the recorded channel calls
 * and the progress pairs. The table tests at the top need neither channel nor folder. The app
 * support root has to be initialised before the mirror is used, which the fixture does in its
 * setup.
 */
#include "services/phone_libraries/android_media_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "app/app_test_env.h"
#include "app/gate.h"
#include "app/services/phone_libraries/fake_native_side.h"
#include "services/phone_libraries/library_reply.h"
#include "services/storage/app_support_root.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::await;
using testing::FakeNativeSide;

// One image as the scripted library reports it. The size sent is the length of the bytes, and the
// stamp goes out as dateModified, which ends up in the mirror's file name.
struct LibraryImage {
  qint64 id;
  qint64 stamp;
  QByteArray bytes;
  std::optional<QString> mimeType = QStringLiteral("image/jpeg");
};

// Hidden files are listed too, so a leftover dot file in the mirror would fail a comparison;
// folders are left out. Sorting by name makes the result independent of the order of copying.
QStringList fileNames(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// A media store with the given images behind a scripted native side.
class AndroidMediaStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    await(AppSupportRoot::init());
    // Both handlers look at library_ when they are called, so a test may fill or change it after
    // setup and the next preparation sees the new state.
    native_.on(QStringLiteral("queryPhotos"), [this](const ChannelValue&) {
      ChannelList items;
      for (const LibraryImage& image : library_) {
        ChannelMap item{{QStringLiteral("id"), image.id},
                        {QStringLiteral("displayName"), QStringLiteral("IMG.jpg")},
                        {QStringLiteral("size"), qint64(image.bytes.size())},
                        {QStringLiteral("dateModified"), image.stamp}};
        // An image without a type leaves the key out of the reply instead of sending a null.
        if (image.mimeType) item.append({QStringLiteral("mimeType"), *image.mimeType});
        items.append(item);
      }
      return ChannelValue(items);
    });
    native_.on(QStringLiteral("copyToFile"), [this](const ChannelValue& args) {
      for (const LibraryImage& image : library_) {
        if (image.id == args[QStringLiteral("id")].toInt()) {
          testing::writeFileBytes(args[QStringLiteral("destPath")].toString(), image.bytes);
          return ChannelValue(true);
        }
      }
      // An id that is not in the library writes no file and answers false.
      return ChannelValue(false);
    });
  }

  // The progress pairs pile up over all preparations of a test, since nothing clears them in
  // between.
  QString prepare(AppSettings settings = {}) {
    return await(AndroidMediaStore::prepareLibraryCache(settings, [this](int at, int total) {
      progress_.append({at, total});
    }));
  }
  QString mirror() const { return env_.filePath(QStringLiteral("mediastore_cache/media")); }
  // Ids appear in the order they were requested, and once per request, so an image copied twice is
  // listed twice.
  QStringList copiedIds() const {
    QStringList ids;
    for (const auto& call : native_.callsOf(QStringLiteral("copyToFile"))) {
      ids << QString::number(call.arguments[QStringLiteral("id")].toInt());
    }
    return ids;
  }

  AppTestEnv env_;
  FakeNativeSide native_{AndroidMediaStore::kChannel};
  QList<LibraryImage> library_;
  QList<QPair<int, int>> progress_;
};

TEST(AndroidMediaStoreTables, MimeTypesFollowTheFormatSwitchesInOrder) {
  EXPECT_EQ(
      AndroidMediaStore::mimeTypesFor(AppSettings()),
      QStringList({"image/jpeg", "image/png", "image/heic", "image/heif", "image/tiff", "image/webp", "image/bmp"}));
  // Raw has no MIME type to ask for, so four switches yield three types, and raw alone yields an
  // empty list.
  const AppSettings some =
      AppSettings().copyWith({.fileTypes = FileTypeSet{FileType::png, FileType::tiff, FileType::webp, FileType::raw}});
  EXPECT_EQ(AndroidMediaStore::mimeTypesFor(some), QStringList({"image/png", "image/tiff", "image/webp"}));
  const AppSettings onlyRaw = AppSettings().copyWith({.fileTypes = FileTypeSet{FileType::raw}});
  EXPECT_TRUE(AndroidMediaStore::mimeTypesFor(onlyRaw).isEmpty());
}

TEST(AndroidMediaStoreTables, ExtensionByExactMimeType) {
  // The match is exact and case-sensitive: "IMAGE/JPEG" and the common misspelling "image/jpg"
  // both fall through to "bin", as does an empty type.
  const QList<QPair<QString, QString>> cases{
      {"image/jpeg", "jpg"},
      {"image/png", "png"},
      {"image/heic", "heic"},
      {"image/heif", "heif"},
      {"image/tiff", "tiff"},
      {"image/webp", "webp"},
      {"image/bmp", "bmp"},
      {"IMAGE/JPEG", "bin"},
      {"image/jpg", "bin"},
      {"", "bin"},
      {"application/octet-stream", "bin"},
  };
  for (const auto& [mime, extension] : cases) {
    EXPECT_EQ(AndroidMediaStore::extensionForMimeType(mime), extension) << mime.toStdString();
  }
}

TEST(AndroidMediaStoreTables, IdFromTheMirrorFileName) {
  // The id is the part of the name before the underscore, or the whole base name if there is none,
  // and it must be digits throughout. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
  // parsing by way of a double would return a neighbouring id.
  const QList<QPair<QString, std::optional<qint64>>> cases{
      {"/x/123_456.jpg", 123}, {"/x/123.jpg", 123}, {"/x/9007199254740993_1.png", 9007199254740993},
      {"/x/abc_456.jpg", {}},  {"/x/_456.jpg", {}}, {"/x/12a_4.jpg", {}},
  };
  for (const auto& [path, id] : cases) {
    EXPECT_EQ(AndroidMediaStore::mediaStoreIdFromCachePath(path), id) << path.toStdString();
  }
}

TEST_F(AndroidMediaStoreTest, CachePathsAreFilesDirectlyInTheMirrorOnly) {
  // The comparison is made on the cleaned path, so a detour through ".." still counts, while a
  // folder with the same name under another root does not.
  const QList<QPair<QString, bool>> cases{
      {mirror() + "/1_2.jpg", true},
      {mirror() + "/sub/1_2.jpg", false},
      {env_.filePath("mediastore_cache/1_2.jpg"), false},
      {"/elsewhere/mediastore_cache/media/1_2.jpg", false},
      {env_.filePath("mediastore_cache/media/../media/1_2.jpg"), true},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(AndroidMediaStore::isMediaStoreCachePath(path), expected) << path.toStdString();
  }
  // Without a known root there is no mirror to compare with; the answer is then false, even for a
  // path that was accepted before.
  AppSupportRoot::resetForTesting();
  EXPECT_FALSE(AndroidMediaStore::isMediaStoreCachePath(mirror() + "/1_2.jpg"));
}

TEST_F(AndroidMediaStoreTest, MirrorsEveryImageAndReportsProgressAfterEach) {
  // The third image has no MIME type, which gives its copy the extension "bin".
  library_ = {{1, 100, "aaa"}, {2, 200, "bbbb", QStringLiteral("image/png")}, {3, 300, "c", std::nullopt}};
  const QString folder = prepare();
  EXPECT_EQ(QFileInfo(folder), QFileInfo(mirror()));
  EXPECT_EQ(fileNames(folder), QStringList({"1_100.jpg", "2_200.png", "3_300.bin"}));
  EXPECT_EQ(testing::readFileBytes(folder + "/2_200.png"), "bbbb");
  // The first pair comes before any copy and announces the total; after that there is one pair per
  // image.
  EXPECT_EQ(progress_, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  const auto query = native_.callsOf(QStringLiteral("queryPhotos"));
  ASSERT_EQ(query.size(), 1);
  // Default settings ask for all seven MIME types in the table.
  EXPECT_EQ(query[0].arguments[QStringLiteral("mimeTypes")].toList().size(), 7);
  EXPECT_EQ(native_.callsOf(QStringLiteral("copyToFile"))[0].arguments[QStringLiteral("destPath")].toString(),
            QDir(folder).filePath("1_100.jpg"));
}

TEST_F(AndroidMediaStoreTest, ACopyOfTheRightLengthIsNotCopiedAgainWhateverItsContent) {
  library_ = {{1, 100, "aaa"}, {2, 200, "bbbb"}};
  testing::writeFileBytes(mirror() + "/1_100.jpg", "zzz");  // same length, other bytes
  testing::writeFileBytes(mirror() + "/2_200.jpg", "bb");   // cut short
  prepare();
  // The file's length is compared with the size from the query: 3 against 3 skips image 1, while 2
  // against 4 makes image 2 be copied over the short file.
  EXPECT_EQ(copiedIds(), QStringList({"2"}));
  EXPECT_EQ(testing::readFileBytes(mirror() + "/1_100.jpg"), "zzz");
  EXPECT_EQ(testing::readFileBytes(mirror() + "/2_200.jpg"), "bbbb");
}

TEST_F(AndroidMediaStoreTest, AnEditedImageGetsANewCopyAndTheOldOneIsPruned) {
  library_ = {{1, 100, "aaa"}, {2, 200, "bbbb"}};
  prepare();
  // The stamp is part of the file name, so this edit calls for 1_101.jpg, which does not exist
  // yet. That is how the change is noticed although the size is the same; 1_100.jpg then belongs
  // to no image and is pruned.
  library_[0].stamp = 101;  // edited in place, same size
  library_.removeLast();    // deleted from the library
  QDir().mkpath(mirror() + "/keep-me");
  prepare();
  // The list covers both preparations: 1 and 2 from the first, then 1 again for its new stamp.
  EXPECT_EQ(copiedIds(), QStringList({"1", "2", "1"}));
  EXPECT_EQ(fileNames(mirror()), QStringList({"1_101.jpg"}));
  EXPECT_TRUE(QFileInfo(mirror() + "/keep-me").isDir());  // folders are not pruned
}

TEST_F(AndroidMediaStoreTest, EveryFormatOffEmptiesTheMirrorWithoutAsking) {
  testing::writeFileBytes(mirror() + "/1_100.jpg", "old");
  AppSettings none = AppSettings().copyWith({.fileTypes = FileTypeSet{FileType::raw}});
  const QString folder = prepare(none);
  // With no type to ask for, the native side is not called at all, yet the mirror folder exists
  // afterwards and its old copy is gone.
  EXPECT_TRUE(native_.calls().isEmpty());
  EXPECT_EQ(progress_, (QList<QPair<int, int>>{{0, 0}}));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_TRUE(fileNames(folder).isEmpty());
}

TEST_F(AndroidMediaStoreTest, AChannelErrorHalfWayKeepsTheCopiesAndSkipsPruning) {
  library_ = {{1, 100, "aaa"}, {2, 200, "bbbb"}, {3, 300, "cc"}};
  testing::writeFileBytes(mirror() + "/9_900.jpg", "orphan");
  // This replaces the fixture's handler: image 1 is copied, image 2 raises an error, and image 3
  // is not reached.
  native_.on(QStringLiteral("copyToFile"), [this](const ChannelValue& args) {
    if (args[QStringLiteral("id")].toInt() == 2) throw testing::nativeError();
    testing::writeFileBytes(args[QStringLiteral("destPath")].toString(), library_[0].bytes);
    return ChannelValue(true);
  });
  EXPECT_THROW(prepare(), ChannelErrorReply);
  // Pruning comes after the last copy, so the error leaves the orphan in place. The finished copy
  // stays too and has the right length to be skipped by a later preparation.
  EXPECT_EQ(fileNames(mirror()), QStringList({"1_100.jpg", "9_900.jpg"}));
  EXPECT_EQ(progress_, (QList<QPair<int, int>>{{0, 3}, {1, 3}}));
}

TEST_F(AndroidMediaStoreTest, WithoutANativeSideThePreparationFails) {
  ChannelHub::instance().removeHandler(AndroidMediaStore::kChannel);
  EXPECT_THROW(prepare(), ChannelNoHandler);
}

TEST_F(AndroidMediaStoreTest, ANullQueryReplyCopiesNothingAndKeepsTheMirror) {
  testing::writeFileBytes(mirror() + "/1_100.jpg", "aaa");
  native_.on(QStringLiteral("queryPhotos"), [](const ChannelValue&) { return ChannelValue(); });
  // A null reply is not taken for an empty library, since pruning against it would delete the
  // whole mirror. It does load as an empty list, hence the single pair {0, 0}.
  prepare();
  EXPECT_EQ(progress_, (QList<QPair<int, int>>{{0, 0}}));
  EXPECT_EQ(fileNames(mirror()), QStringList({"1_100.jpg"}));
  EXPECT_TRUE(await(AndroidMediaStore::queryPhotos({"image/jpeg"})).isEmpty());
}

TEST_F(AndroidMediaStoreTest, AMalformedQueryItemFailsThePreparation) {
  // In turn: no map, an id sent as text, a missing size, and a type and a display name of the
  // wrong kind. The last two keys may be absent, but when present they must be text.
  const QList<ChannelValue> items{
      ChannelValue(QStringLiteral("not a map")),
      ChannelMap{{"id", QStringLiteral("1")}, {"size", 1}, {"dateModified", 1}},
      ChannelMap{{"id", 1}, {"dateModified", 1}},
      ChannelMap{{"id", 1}, {"size", 1}, {"dateModified", 1}, {"mimeType", 5}},
      ChannelMap{{"id", 1}, {"size", 1}, {"dateModified", 1}, {"displayName", true}},
  };
  for (const ChannelValue& item : items) {
    native_.on(QStringLiteral("queryPhotos"), [item](const ChannelValue&) { return ChannelValue(ChannelList{item}); });
    EXPECT_THROW(prepare(), LibraryReplyError);
  }
  // The reply is checked before copying starts, so a bad item costs no file transfer.
  EXPECT_TRUE(native_.callsOf(QStringLiteral("copyToFile")).isEmpty());
}

TEST_F(AndroidMediaStoreTest, TwoPreparationsNeverRunAtOnce) {
  library_ = {{1, 100, "aaa"}};
  testing::Gate firstQueryMayAnswer;
  int queries = 0;
  QStringList events;
  native_.onAsync(QStringLiteral("queryPhotos"), [&](ChannelValue) -> QCoro::Task<ChannelValue> {
    // The number is kept in a local because the shared counter could move on while this coroutine
    // is suspended.
    const int n = ++queries;
    events << QStringLiteral("query %1").arg(n);
    // Only the first query waits at the gate, which holds the first preparation open while the
    // second has already been requested.
    if (n == 1) co_await firstQueryMayAnswer.wait();
    co_return ChannelList{ChannelMap{{"id", 1}, {"size", 3}, {"dateModified", 100}, {"mimeType", "image/jpeg"}}};
  });
  native_.on(QStringLiteral("copyToFile"), [&](const ChannelValue& args) {
    events << QStringLiteral("copy");
    testing::writeFileBytes(args[QStringLiteral("destPath")].toString(), "aaa");
    return ChannelValue(true);
  });
  auto first = AndroidMediaStore::prepareLibraryCache({}, {});
  auto second = AndroidMediaStore::prepareLibraryCache({}, {});
  // Running the event loop gives the second preparation its chance to start; a lone "query 1"
  // shows that it is waiting for the first.
  QCoreApplication::processEvents();
  EXPECT_EQ(events, QStringList({"query 1"}));
  firstQueryMayAnswer.open();
  await(std::move(first));
  await(std::move(second));
  // The second preparation makes its own query but copies nothing, because 1_100.jpg is already
  // there with the expected 3 bytes.
  EXPECT_EQ(events, QStringList({"query 1", "copy", "query 2"}));
}

TEST_F(AndroidMediaStoreTest, ReadsAndUntrashes) {
  // Id 7 has data, and a null reply for any other id must come back as nullopt instead of empty
  // bytes.
  native_.on(QStringLiteral("readBytes"), [](const ChannelValue& args) {
    return args[QStringLiteral("id")].toInt() == 7 ? ChannelValue(QByteArray("jpeg")) : ChannelValue();
  });
  EXPECT_EQ(await(AndroidMediaStore::readBytes(7)), QByteArray("jpeg"));
  EXPECT_EQ(await(AndroidMediaStore::readBytes(8)), std::nullopt);

  // With no ids the request counts as granted, without a call to the native side.
  EXPECT_TRUE(await(AndroidMediaStore::requestUntrash({})));
  EXPECT_TRUE(native_.callsOf(QStringLiteral("requestUntrash")).isEmpty());
  QList<ChannelValue> answers{true, false, ChannelValue()};
  // Just an explicit true counts as consent; false and a null reply both give false.
  for (const ChannelValue& answer : answers) {
    native_.on(QStringLiteral("requestUntrash"), [answer](const ChannelValue&) { return answer; });
    EXPECT_EQ(await(AndroidMediaStore::requestUntrash({4, 5})), answer == ChannelValue(true));
  }
  // The ids must arrive as 64-bit integers in the order given.
  EXPECT_EQ(native_.callsOf(QStringLiteral("requestUntrash"))[0].arguments[QStringLiteral("ids")],
            ChannelValue(ChannelList{qint64(4), qint64(5)}));
}

}  // namespace
}  // namespace zandel
