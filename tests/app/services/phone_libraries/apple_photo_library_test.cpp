/*
 * Tests the Apple side of the photo mirror: assets are queried from a scripted native channel,
 * handed over in batches that the native side writes to the cache folder, then reported and
 * pruned. Unlike a plain copy call, a batch reply sorts assets into succeeded and cloud-only, and
 * whatever is in neither list counts as failed. The fixture imitates this with sets of failing and
 * cloud-only ids and records batches, reports and progress for the tests to compare. The number of
 * finished batches also drives cancellation. The support root is initialised in the fixture's
 * setup, before any mirror path is used.
 */
#include "services/phone_libraries/apple_photo_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "app/app_test_env.h"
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

// The modification stamp stays empty; tests that need one set it afterwards.
MacosPhoto asset(QString id, QString filename, QString uti, qint64 size = 0) {
  return MacosPhoto{std::move(id), std::move(filename), std::move(uti), size, std::nullopt};
}

QStringList fileNames(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

TEST(ApplePhotoLibraryTables, ExtensionByUtiThenByFileName) {
  // A known UTI wins over the file name, so "x.png" with public.jpeg gives jpg. The UTI is matched
  // by exact case, which is why PUBLIC.JPEG falls back to the name. There the text after the last
  // dot counts, in lower case: "IMG.1.Tif" gives tif. A name without a dot, or with nothing but a
  // leading one, ends at the default jpg.
  const QList<QPair<MacosPhoto, QString>> cases{
      {asset("a", "x.png", "public.jpeg"), "jpg"},
      {asset("a", "", "public.png"), "png"},
      {asset("a", "", "public.heic"), "heic"},
      {asset("a", "", "public.heif"), "heic"},
      {asset("a", "", "public.tiff"), "tiff"},
      {asset("a", "", "org.webmproject.webp"), "webp"},
      {asset("a", "", "public.webp"), "webp"},
      {asset("a", "", "com.microsoft.bmp"), "bmp"},
      {asset("a", "IMG_1.PNG", "com.adobe.raw-image"), "png"},
      {asset("a", "IMG.1.Tif", "PUBLIC.JPEG"), "tif"},
      {asset("a", "IMG_1", "unknown"), "jpg"},
      {asset("a", "", ""), "jpg"},
      {asset("a", ".hidden", ""), "jpg"},
  };
  for (const auto& [photo, extension] : cases) {
    EXPECT_EQ(ApplePhotoLibrary::extensionFor(photo), extension)
        << photo.filename.toStdString() << " " << photo.uti.toStdString();
  }
}

TEST(ApplePhotoLibraryTables, AccessStatusFromTheChannelsTexts) {
  // The texts must match exactly. Another case, a leading space, a null or a number all read as
  // denied, so an unclear reply does not grant access.
  const QList<QPair<ChannelValue, PhotoAccessStatus>> cases{
      {"authorized", PhotoAccessStatus::authorized}, {"limited", PhotoAccessStatus::limited},
      {"restricted", PhotoAccessStatus::restricted}, {"notDetermined", PhotoAccessStatus::notDetermined},
      {"denied", PhotoAccessStatus::denied},         {"Authorized", PhotoAccessStatus::denied},
      {" limited", PhotoAccessStatus::denied},       {ChannelValue(), PhotoAccessStatus::denied},
      {ChannelValue(3), PhotoAccessStatus::denied},
  };
  FakeNativeSide native(ApplePhotoLibrary::kChannel);
  for (const auto& [reply, status] : cases) {
    native.on(QStringLiteral("authorizationStatus"), [reply](const ChannelValue&) { return reply; });
    native.on(QStringLiteral("requestAccess"), [reply](const ChannelValue&) { return reply; });
    EXPECT_EQ(await(ApplePhotoLibrary::authorizationStatus()), status);
    EXPECT_EQ(await(ApplePhotoLibrary::requestAccess()), status);
  }
  EXPECT_EQ(enumText(PhotoAccessStatus::notDetermined), "PhotoAccessStatus.notDetermined");
}

TEST(ApplePhotoLibraryTables, IdentifiersAndMirrorNames) {
  // A slash in the id becomes an underscore in the file name, which keeps the copy in one flat
  // folder, and reading the name back turns it into a slash again.
  const MacosPhoto photo = asset("ABC/L0/001", "IMG_1.HEIC", "public.heic");
  EXPECT_EQ(ApplePhotoLibrary::cacheFileFor("/m", photo), "/m/ABC_L0_001.heic");
  EXPECT_EQ(ApplePhotoLibrary::assetIdFromCachePath("/m/ABC_L0_001.heic"), QStringLiteral("ABC/L0/001"));
  // An id without "/" gives a name without "_", which names no asset.
  EXPECT_EQ(ApplePhotoLibrary::cacheFileFor("/m", asset("plain", "", "public.png")), "/m/plain.png");
  EXPECT_EQ(ApplePhotoLibrary::assetIdFromCachePath("/m/plain.png"), std::nullopt);
}

// One copyBatch request as the native side received it. The three lists run in parallel: the same
// index in each belongs to the same asset.
struct Batch {
  QStringList ids;
  QStringList destPaths;
  QList<qint64> expectedSizes;
  bool allowNetwork = false;
};

// A library of assets behind a scripted native side; assets listed in
// `cloudOnly_` are left uncopied unless the network is allowed.
class ApplePhotoLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    await(AppSupportRoot::init());
    native_.on(QStringLiteral("queryPhotos"), [this](const ChannelValue&) {
      ChannelList items;
      for (const MacosPhoto& photo : library_) {
        ChannelMap item{{"id", photo.id}, {"filename", photo.filename}, {"uti", photo.uti}, {"size", photo.size}};
        // An asset without a stamp leaves the key out, which is the same as the platform not
        // reporting one.
        if (photo.modified) item.append({"modified", *photo.modified});
        items.append(item);
      }
      return ChannelValue(items);
    });
    native_.on(QStringLiteral("copyBatch"), [this](const ChannelValue& args) {
      Batch batch;
      batch.allowNetwork = args[QStringLiteral("allowNetwork")].toBool();
      ChannelList succeeded;
      ChannelList cloud;
      for (const ChannelValue& item : args[QStringLiteral("items")].toList()) {
        const QString id = item[QStringLiteral("id")].toString();
        batch.ids << id;
        batch.destPaths << item[QStringLiteral("destPath")].toString();
        batch.expectedSizes << item[QStringLiteral("expectedSize")].toInt();
        // A failing asset is put in neither reply list, so the caller has to conclude the failure
        // from its absence. This check comes first, so allowing the network does not help such an
        // asset.
        if (failing_.contains(id)) continue;
        if (cloudOnly_.contains(id) && !batch.allowNetwork) {
          cloud.append(id);
          continue;
        }
        // Like a native side that skips copies already complete.
        const QString dest = item[QStringLiteral("destPath")].toString();
        const qint64 expected = item[QStringLiteral("expectedSize")].toInt();
        // Length is the one thing compared, so a copy with stale content of the same size is kept.
        // The test on edited assets depends on this.
        if (LibraryMirror::fileLength(dest) != expected) {
          // Content given by a test should be as long as the asset's size, or the copy would count
          // as incomplete on the next batch.
          testing::writeFileBytes(dest, content_.value(id, QByteArray(expected, 'v')));
        }
        succeeded.append(id);
      }
      // Recorded once the batch has been handled, so the size of batches_ is the number of
      // finished batches that isCancelled compares with its limit.
      batches_.append(batch);
      return ChannelValue(ChannelMap{{"succeeded", succeeded}, {"cloudOnly", cloud}});
    });
  }

  // Both reports go into one list, which keeps their order visible; progress is kept apart.
  // Neither list is cleared between calls.
  QString prepare(AppSettings settings = {}, bool allowNetwork = false) {
    ApplePhotoLibrary::PrepareCallbacks callbacks;
    // A limit of 0 cancels before the first batch and 1 after the first; the default of 1000 is
    // beyond what these tests reach.
    callbacks.isCancelled = [this] { return batches_.size() >= cancelAfterBatches_; };
    callbacks.onCloudOnly = [this](int count, qint64 bytes) {
      events_ << QStringLiteral("cloud %1 %2").arg(count).arg(bytes);
    };
    callbacks.onReadResult = [this](int total, int failed) {
      events_ << QStringLiteral("read %1 %2").arg(total).arg(failed);
    };
    callbacks.onProgress = [this](int at, int total) { progress_.append({at, total}); };
    return await(ApplePhotoLibrary::prepareLibraryCache(settings, allowNetwork, callbacks));
  }
  QString mirror() const { return env_.filePath(QStringLiteral("photos_cache/library")); }
  // Sizes rise by one from 10, so a sum of bytes shows which assets went into it.
  void addAssets(int count) {
    for (int i = 0; i < count; ++i) {
      library_.append(asset(QStringLiteral("A%1/L0/001").arg(i), "IMG.JPG", "public.jpeg", 10 + i));
    }
  }

  AppTestEnv env_;
  FakeNativeSide native_{ApplePhotoLibrary::kChannel};
  QList<MacosPhoto> library_;
  QSet<QString> cloudOnly_;
  QSet<QString> failing_;
  QHash<QString, QByteArray> content_;  // 'v' times the size when not given
  qsizetype cancelAfterBatches_ = 1000;
  QList<Batch> batches_;
  QStringList events_;
  QList<QPair<int, int>> progress_;
};

TEST_F(ApplePhotoLibraryTest, CopiesInBatchesOf32WithProgressAfterEach) {
  addAssets(65);
  const QString folder = prepare();
  // 65 assets split into 32, 32 and a last batch of 1.
  ASSERT_EQ(batches_.size(), 3);
  EXPECT_EQ(batches_[0].ids.size(), 32);
  EXPECT_EQ(batches_[1].ids.size(), 32);
  EXPECT_EQ(batches_[2].ids, QStringList({"A64/L0/001"}));
  EXPECT_EQ(batches_[2].destPaths, QStringList({QDir(folder).filePath("A64_L0_001.jpg")}));
  // Asset 64 has size 10 + 64 = 74.
  EXPECT_EQ(batches_[2].expectedSizes, QList<qint64>({74}));
  EXPECT_FALSE(batches_[0].allowNetwork);
  EXPECT_EQ(progress_, (QList<QPair<int, int>>{{0, 65}, {32, 65}, {64, 65}, {65, 65}}));
  // Each report comes once per preparation, the read result before the cloud count, and the latter
  // even when it is zero.
  EXPECT_EQ(events_, QStringList({"read 65 0", "cloud 0 0"}));
  EXPECT_EQ(fileNames(folder).size(), 65);
  EXPECT_EQ(QFileInfo(folder), QFileInfo(mirror()));
}

TEST_F(ApplePhotoLibraryTest, CountsCloudOnlyAndFailedAssets) {
  addAssets(4);
  cloudOnly_ = {"A1/L0/001", "A2/L0/001"};
  failing_ = {"A3/L0/001"};
  prepare();
  // Of the four assets one failed and two are cloud-only, which are not counted as failures. Their
  // bytes are 11 + 12 = 23, from A1 and A2.
  EXPECT_EQ(events_, QStringList({"read 4 1", "cloud 2 23"}));
  events_.clear();
  // With the network allowed the two cloud assets are copied, while A3 goes on failing.
  prepare({}, true);
  EXPECT_TRUE(batches_.last().allowNetwork);
  EXPECT_EQ(events_, QStringList({"read 4 1", "cloud 0 0"}));
}

TEST_F(ApplePhotoLibraryTest, ANullOrHalfBatchReplyCountsTheMissingAssetsAsFailed) {
  addAssets(3);
  native_.on(QStringLiteral("copyBatch"), [](const ChannelValue&) { return ChannelValue(); });
  prepare();
  native_.on(QStringLiteral("copyBatch"), [](const ChannelValue&) {
    // The 5 is no id and the text is no list, so both are passed over without an error. A0 is the
    // one confirmed asset, and the other two of three count as failed.
    return ChannelValue(ChannelMap{{"succeeded", ChannelList{"A0/L0/001", 5}}, {"cloudOnly", "not a list"}});
  });
  prepare();
  EXPECT_EQ(events_, QStringList({"read 3 3", "cloud 0 0", "read 3 2", "cloud 0 0"}));
}

TEST_F(ApplePhotoLibraryTest, CancelBeforeTheFirstBatchStillReportsAndPrunes) {
  addAssets(3);
  testing::writeFileBytes(mirror() + "/gone.jpg", "x");
  // The query still runs and names the three assets, so only the batches are left out.
  cancelAfterBatches_ = 0;
  prepare();
  EXPECT_TRUE(batches_.isEmpty());
  EXPECT_EQ(progress_, (QList<QPair<int, int>>{{0, 3}}));
  // Assets that were not tried because of the cancellation do not count as failed.
  EXPECT_EQ(events_, QStringList({"read 3 0", "cloud 0 0"}));
  // The orphan can be pruned even so, because the set of wanted files comes from the query and not
  // from the batches.
  EXPECT_TRUE(fileNames(mirror()).isEmpty());
}

TEST_F(ApplePhotoLibraryTest, CancelTakesEffectBetweenBatches) {
  addAssets(40);
  cancelAfterBatches_ = 1;
  prepare();
  EXPECT_EQ(batches_.size(), 1);
  // The first batch of 32 is finished as a whole; the remaining 8 are not sent, and the report
  // below does not call them failed.
  EXPECT_EQ(progress_.last(), qMakePair(32, 40));
  EXPECT_EQ(events_, QStringList({"read 40 0", "cloud 0 0"}));
  EXPECT_EQ(fileNames(mirror()).size(), 32);
}

TEST_F(ApplePhotoLibraryTest, OnlyAllowedFormatsAreCopiedAndTheRestIsPruned) {
  // The third asset has no UTI from the table and ends in cr3, a format that is not mirrored even
  // with the default settings.
  library_ = {asset("a/1", "a.jpg", "public.jpeg", 3), asset("b/1", "b.png", "public.png", 3),
              asset("c/1", "c.CR3", "com.canon.cr3-raw-image", 3)};
  prepare();
  EXPECT_EQ(fileNames(mirror()), QStringList({"a_1.jpg", "b_1.png"}));
  prepare(AppSettings().copyWith({.fileTypes = FileTypeSet::all().with(FileType::png, false)}));
  EXPECT_EQ(fileNames(mirror()), QStringList({"a_1.jpg"}));
  // The total covers allowed assets alone: with png switched off, one of the three remains.
  EXPECT_EQ(progress_.last(), qMakePair(1, 1));

  // Raw alone leaves nothing to mirror. No batch is sent and the folder is emptied, yet both
  // reports still arrive, with zeros.
  const AppSettings none = AppSettings().copyWith({.fileTypes = FileTypeSet{FileType::raw}});
  const qsizetype before = batches_.size();
  prepare(none);
  EXPECT_EQ(batches_.size(), before);
  EXPECT_EQ(events_.mid(events_.size() - 2), QStringList({"read 0 0", "cloud 0 0"}));
  EXPECT_TRUE(fileNames(mirror()).isEmpty());
}

TEST_F(ApplePhotoLibraryTest, AnEditedAssetsOldCopyIsRemovedBeforeItsBatch) {
  library_ = {asset("a/1", "a.jpg", "public.jpeg", 3)};
  library_[0].modified = 100;
  // Both versions are 3 bytes long, matching the asset's size, so length cannot tell them apart.
  content_["a/1"] = "old";
  prepare();
  EXPECT_EQ(testing::readFileBytes(mirror() + "/a_1.jpg"), "old");
  // Edited at the same size: the native side alone would keep the old copy.
  library_[0].modified = 101;
  // The mirror name a_1.jpg carries no stamp, so the edit does not lead to a new file. The move
  // from 100 to 101 must remove the old copy before the batch goes out, or the native side would
  // find 3 bytes and skip it.
  content_["a/1"] = "new";
  prepare();
  EXPECT_EQ(testing::readFileBytes(mirror() + "/a_1.jpg"), "new");
  // An unchanged stamp leaves the copy to the native side.
  content_["a/1"] = "NEW";
  // Stamp and length are both unchanged, so the stored "new" stays although the library now holds
  // "NEW".
  prepare();
  EXPECT_EQ(testing::readFileBytes(mirror() + "/a_1.jpg"), "new");
  // All three preparations sent a batch: an asset with a complete copy is still handed over, and
  // skipping it is left to the native side.
  EXPECT_EQ(batches_.size(), 3);
}

TEST_F(ApplePhotoLibraryTest, AChannelErrorEndsThePreparationWithoutReportsOrPruning) {
  addAssets(40);
  testing::writeFileBytes(mirror() + "/gone.jpg", "x");
  int batches = 0;
  native_.on(QStringLiteral("copyBatch"), [&](const ChannelValue&) -> ChannelValue {
    // 40 assets make two batches, so the error strikes after the first has been answered.
    if (++batches == 2) throw testing::nativeError();
    return ChannelValue(ChannelMap{});
  });
  EXPECT_THROW(prepare(), ChannelErrorReply);
  // The reports follow the last batch, so an error there suppresses them altogether, even for
  // assets already dealt with.
  EXPECT_TRUE(events_.isEmpty());
  EXPECT_TRUE(fileNames(mirror()).contains("gone.jpg"));

  // A null query reply ends normally with zero counts but prunes nothing, since it does not say
  // that the library is empty.
  native_.on(QStringLiteral("queryPhotos"), [](const ChannelValue&) { return ChannelValue(); });
  prepare();
  EXPECT_EQ(events_, QStringList({"read 0 0", "cloud 0 0"}));
  EXPECT_TRUE(fileNames(mirror()).contains("gone.jpg"));
}

TEST_F(ApplePhotoLibraryTest, MalformedAssetsFailTheQuery) {
  // In turn: no map, a missing id, an id that is a number, a wrongly typed uti, a size sent as
  // text, a fractional stamp, and an id with a backslash, which is refused although it is text.
  const QList<ChannelValue> items{
      ChannelValue("id"),
      ChannelMap{{"filename", "a.jpg"}},
      ChannelMap{{"id", 5}},
      ChannelMap{{"id", "a"}, {"uti", 1}},
      ChannelMap{{"id", "a"}, {"size", "3"}},
      ChannelMap{{"id", "a"}, {"modified", 1.5}},
      ChannelMap{{"id", "..\\escape"}},
  };
  for (const ChannelValue& item : items) {
    native_.on(QStringLiteral("queryPhotos"), [item](const ChannelValue&) { return ChannelValue(ChannelList{item}); });
    EXPECT_THROW(await(ApplePhotoLibrary::queryPhotos()), LibraryReplyError);
  }
  // The id alone is required; name and uti default to empty, the size to 0 and the stamp to none.
  native_.on(QStringLiteral("queryPhotos"), [](const ChannelValue&) {
    return ChannelValue(ChannelList{ChannelMap{{"id", "../x"}}});
  });
  const auto photos = await(ApplePhotoLibrary::queryPhotos());
  ASSERT_EQ(photos.size(), 1);
  EXPECT_EQ(photos[0], asset("../x", "", "", 0));  // "/" is encoded, so the copy stays inside
}

TEST_F(ApplePhotoLibraryTest, CachePathsAreFilesDirectlyInTheLibraryMirror) {
  EXPECT_TRUE(ApplePhotoLibrary::isPhotoLibraryCachePath(mirror() + "/A_L0_001.jpg"));
  // The folder names match, but the path lies under another root, so it is not part of this
  // mirror.
  EXPECT_FALSE(ApplePhotoLibrary::isPhotoLibraryCachePath("/Users/x/photos_cache/library/A_L0_001.jpg"));
  EXPECT_FALSE(ApplePhotoLibrary::isPhotoLibraryCachePath(mirror() + "/sub/A_L0_001.jpg"));
  // Once the root is unknown, no path can be recognised as a mirror copy, not even the one
  // accepted above.
  AppSupportRoot::resetForTesting();
  EXPECT_FALSE(ApplePhotoLibrary::isPhotoLibraryCachePath(mirror() + "/A_L0_001.jpg"));
}

TEST_F(ApplePhotoLibraryTest, ReadsWithoutTheNetwork) {
  native_.on(QStringLiteral("readData"), [](const ChannelValue&) { return ChannelValue(QByteArray("heic")); });
  EXPECT_EQ(await(ApplePhotoLibrary::readBytes("A/L0/001")), QByteArray("heic"));
  // value(0) gives an empty call if none was made, so the comparison fails cleanly instead of
  // indexing out of range.
  const auto call = native_.callsOf(QStringLiteral("readData")).value(0);
  // Reading sends allowNetwork as false without the caller asking for it, and passes the id with
  // its slashes intact, not in the form used for file names.
  EXPECT_EQ(call.arguments, ChannelValue(ChannelMap{{"id", "A/L0/001"}, {"allowNetwork", false}}));
}

}  // namespace
}  // namespace zandel
