/*
 * Tests the mirror that the app keeps on disk of an Android document tree, with a fake native side
 * answering the channel calls. Each test describes the tree in `tree_`, runs `prepare()`, then
 * looks at the files in the mirror folder, the copies asked for and the progress reported. The
 * fake reads `tree_` afresh at every query and copy, so changing it between two runs plays an edit
 * made on the phone. Other tests cover folder names, keys and cache paths, or put in handlers of
 * their own to send errors, null and malformed replies.
 */
#include "services/phone_libraries/android_folder_library_api.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "app/app_test_env.h"
#include "app/services/phone_libraries/fake_native_side.h"
#include "services/phone_libraries/android_media_store.h"
#include "services/phone_libraries/library_reply.h"
#include "services/storage/app_support_root.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::AppTestEnv;
using testing::await;
using testing::FakeNativeSide;

const QString kTree = QStringLiteral("content://docs/tree/primary%3ADCIM");

// One photo as the fake tree serves it: `stamp` goes out as "dateModified", and the size is taken
// from `bytes`, so the two cannot disagree.
struct Document {
  QString key;
  qint64 stamp;
  QByteArray bytes;
  QString mimeType = QStringLiteral("image/jpeg");
};

// Sorted by name, so results compare with a fixed list. Hidden files are left out, and a missing
// folder gives an empty list.
QStringList fileNames(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

class AndroidFolderLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache root has to be known before any path is checked: with it reset,
    // `isFolderCachePath` answers false even for a mirror file.
    await(AppSupportRoot::init());
    native_.on(QStringLiteral("queryFolderPhotos"), [this](const ChannelValue&) {
      ChannelList items;
      for (const Document& doc : tree_) {
        items.append(ChannelMap{{"key", doc.key},
                                {"mimeType", doc.mimeType},
                                {"size", qint64(doc.bytes.size())},
                                {"dateModified", doc.stamp}});
      }
      return ChannelValue(items);
    });
    // Three answers are possible: false for a refused copy, true once the bytes are written, and
    // null for a key that is not in the tree.
    native_.on(QStringLiteral("copyFolderPhotoToFile"), [this](const ChannelValue& args) {
      if (refuseCopies_) return ChannelValue(false);
      for (const Document& doc : tree_) {
        if (doc.key == args[QStringLiteral("key")].toString()) {
          testing::writeFileBytes(args[QStringLiteral("destPath")].toString(), doc.bytes);
          return ChannelValue(true);
        }
      }
      return ChannelValue();
    });
  }

  // Progress adds up over all runs of one test, since `progress_` is not cleared here.
  QString prepare(AppSettings settings = {}) {
    return await(AndroidFolderLibraryApi::prepareFolderCache(kTree, settings, [this](int at, int total) {
      progress_.append({at, total});
    }));
  }
  // Spelled out rather than built with `folderNameFor`, so a change in the naming shows up as a
  // failure.
  QString mirror() const {
    return env_.filePath(QStringLiteral("mediastore_cache/folders/content___docs_tree_primary_3ADCIM"));
  }
  // Lists copies asked for, in order and over the whole test, so a refused one counts too.
  QStringList copiedKeys() const {
    QStringList keys;
    for (const auto& call : native_.callsOf(QStringLiteral("copyFolderPhotoToFile"))) {
      keys << call.arguments[QStringLiteral("key")].toString();
    }
    return keys;
  }

  // Declared first, so it is set up before the fake native side and outlives it.
  AppTestEnv env_;
  FakeNativeSide native_{AndroidMediaStore::kChannel};
  QList<Document> tree_;
  bool refuseCopies_ = false;
  QList<QPair<int, int>> progress_;
};

TEST(AndroidFolderLibraryNames, TreeFolderNameKeepsOnlyAsciiLettersAndDigits) {
  EXPECT_EQ(AndroidFolderLibraryApi::folderNameFor(kTree), "content___docs_tree_primary_3ADCIM");
  // Each replaced character gives one "_", also each half of a surrogate pair.
  EXPECT_EQ(AndroidFolderLibraryApi::folderNameFor(QStringLiteral("é-😀")), "____");
  // Addresses that differ only in punctuation share one folder.
  EXPECT_EQ(AndroidFolderLibraryApi::folderNameFor("a:b/c"), AndroidFolderLibraryApi::folderNameFor("a/b:c"));
}

TEST(AndroidFolderLibraryNames, KeyFromTheMirrorFileStripsOnlyTheLastExtension) {
  EXPECT_EQ(AndroidFolderLibraryApi::folderKeyFromCachePath("/m/doc.1.2.jpg"), QStringLiteral("doc.1.2"));
  EXPECT_EQ(AndroidFolderLibraryApi::folderKeyFromCachePath("/m/doc"), QStringLiteral("doc"));
  // Nothing is left once the extension is gone, and an empty key is no key.
  EXPECT_EQ(AndroidFolderLibraryApi::folderKeyFromCachePath("/m/.jpg"), std::nullopt);
}

TEST_F(AndroidFolderLibraryTest, CachePathsLieTwoLevelsBelowTheAppsOwnFoldersRoot) {
  const QList<QPair<QString, bool>> cases{
      {mirror() + "/k.jpg", true},
      {env_.filePath("mediastore_cache/folders/other/k.jpg"), true},
      {env_.filePath("mediastore_cache/folders/k.jpg"), false},
      {mirror() + "/sub/k.jpg", false},
      // An ordinary photo whose grandparent happens to be called "folders".
      {"/home/someone/Pictures/folders/Holiday/IMG_1.jpg", false},
      {env_.filePath("elsewhere/folders/tree/k.jpg"), false},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(AndroidFolderLibraryApi::isFolderCachePath(path), expected) << path.toStdString();
  }
  AppSupportRoot::resetForTesting();
  EXPECT_FALSE(AndroidFolderLibraryApi::isFolderCachePath(mirror() + "/k.jpg"));
}

TEST_F(AndroidFolderLibraryTest, MirrorsTheTreeWithItsOwnQuery) {
  tree_ = {{"doc.1", 10, "aaa"}, {"doc2", 20, "bb", "image/heif"}};
  const QString folder = prepare(
      AppSettings().copyWith({.includeSubfolders = false, .fileTypes = FileTypeSet::all().with(FileType::png, false)}));
  // `QFileInfo` compares the places the paths lead to, not their spelling.
  EXPECT_EQ(QFileInfo(folder), QFileInfo(mirror()));
  // The extension comes from the MIME type and is added to the key: "doc.1" becomes "doc.1.jpg",
  // its own dot kept.
  EXPECT_EQ(fileNames(folder), QStringList({"doc.1.jpg", "doc2.heif"}));
  // One report before the first copy, then one after each document.
  EXPECT_EQ(progress_, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
  const auto query = native_.callsOf(QStringLiteral("queryFolderPhotos"));
  ASSERT_EQ(query.size(), 1);
  EXPECT_EQ(query[0].arguments[QStringLiteral("treeUri")].toString(), kTree);
  EXPECT_EQ(query[0].arguments[QStringLiteral("includeSubfolders")], ChannelValue(false));
  EXPECT_EQ(query[0].arguments[QStringLiteral("mimeTypes")].toList().size(), 6);
}

TEST_F(AndroidFolderLibraryTest, ADocumentEditedInPlaceIsCopiedAgainEvenAtTheSameSize) {
  tree_ = {{"a", 10, "aaa"}, {"b", 20, "bbb"}};
  prepare();
  EXPECT_EQ(copiedKeys(), QStringList({"a", "b"}));
  prepare();  // nothing changed: nothing copied
  EXPECT_EQ(copiedKeys(), QStringList({"a", "b"}));
  // Both versions are 3 bytes long, so only the stamp, 10 then 11, tells them apart.
  tree_[0] = {"a", 11, "AAA"};
  prepare();
  EXPECT_EQ(copiedKeys(), QStringList({"a", "b", "a"}));
  EXPECT_EQ(testing::readFileBytes(mirror() + "/a.jpg"), "AAA");
}

TEST_F(AndroidFolderLibraryTest, AFailedRefreshIsTriedAgainNextTime) {
  tree_ = {{"a", 10, "aaa"}};
  prepare();
  tree_[0] = {"a", 11, "AAA"};
  refuseCopies_ = true;
  prepare();
  EXPECT_EQ(testing::readFileBytes(mirror() + "/a.jpg"), "aaa");  // left as it was
  refuseCopies_ = false;
  prepare();
  // The first copy, the refused one and the retry. The refused run must not record stamp 11, or
  // the third run would take the old bytes as current.
  EXPECT_EQ(copiedKeys(), QStringList({"a", "a", "a"}));
  EXPECT_EQ(testing::readFileBytes(mirror() + "/a.jpg"), "AAA");
}

TEST_F(AndroidFolderLibraryTest, ACopyMadeBeforeStampsWereKeptCountsAsCurrent) {
  tree_ = {{"a", 10, "aaa"}};
  // Written by the test itself, so no earlier run has noted a stamp for this file.
  testing::writeFileBytes(mirror() + "/a.jpg", "aaa");
  prepare();
  EXPECT_TRUE(copiedKeys().isEmpty());
}

TEST_F(AndroidFolderLibraryTest, NeitherAChannelErrorNorANullReplyPrunesTheMirror) {
  tree_ = {{"a", 10, "aaa"}, {"b", 20, "bbb"}};
  prepare();
  // From here "a.jpg" is the witness: it has left the tree, so a run that got as far as pruning
  // would delete it.
  tree_.removeFirst();
  native_.on(QStringLiteral("copyFolderPhotoToFile"),
             [](const ChannelValue&) -> ChannelValue { throw testing::nativeError(); });
  tree_.append({"c", 30, "ccc"});
  EXPECT_THROW(prepare(), ChannelErrorReply);
  EXPECT_EQ(fileNames(mirror()), QStringList({"a.jpg", "b.jpg"}));

  // Null is not an empty list: it says nothing about the tree, so the run ends without an error
  // and deletes nothing.
  native_.on(QStringLiteral("queryFolderPhotos"), [](const ChannelValue&) { return ChannelValue(); });
  prepare();
  EXPECT_EQ(fileNames(mirror()), QStringList({"a.jpg", "b.jpg"}));
}

TEST_F(AndroidFolderLibraryTest, EveryFormatOffEmptiesTheTreeFolderWithoutAsking) {
  testing::writeFileBytes(mirror() + "/a.jpg", "aaa");
  const QString folder = prepare(AppSettings().copyWith({.fileTypes = FileTypeSet{FileType::raw}}));
  EXPECT_TRUE(native_.calls().isEmpty());
  // A single report of 0 out of 0, so a listener still hears from a run with nothing to do.
  EXPECT_EQ(progress_, (QList<QPair<int, int>>{{0, 0}}));
  EXPECT_TRUE(fileNames(folder).isEmpty());
}

TEST_F(AndroidFolderLibraryTest, AKeyThatWouldLeaveTheMirrorFolderIsRefused) {
  const QStringList keys{"../../../escape", "sub/doc", "sub\\doc", "..", "."};
  for (const QString& key : keys) {
    tree_ = {{"fine", 1, "a"}, {key, 1, "a"}};
    EXPECT_THROW(prepare(), LibraryReplyError) << key.toStdString();
  }
  // "fine" comes first in each reply and still is not copied: all keys are checked before the
  // first copy starts.
  EXPECT_TRUE(copiedKeys().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(env_.filePath("mediastore_cache/escape.jpg")));
}

TEST_F(AndroidFolderLibraryTest, AMalformedDocumentFailsTheQuery) {
  // In turn: not a map, a key that is no string, no "dateModified", a size that is not whole, and
  // a "displayName" that is no string.
  const QList<ChannelValue> items{
      ChannelValue(1),
      ChannelMap{{"key", 1}, {"size", 1}, {"dateModified", 1}},
      ChannelMap{{"key", "k"}, {"size", 1}},
      ChannelMap{{"key", "k"}, {"size", 1.5}, {"dateModified", 1}},
      ChannelMap{{"key", "k"}, {"size", 1}, {"dateModified", 1}, {"displayName", 3}},
  };
  for (const ChannelValue& item : items) {
    native_.on(QStringLiteral("queryFolderPhotos"),
               [item](const ChannelValue&) { return ChannelValue(ChannelList{item}); });
    EXPECT_THROW(await(AndroidFolderLibraryApi::queryPhotos(kTree, {"image/jpeg"}, true)), LibraryReplyError);
  }
  // A missing MIME type is allowed.
  native_.on(QStringLiteral("queryFolderPhotos"), [](const ChannelValue&) {
    return ChannelValue(ChannelList{ChannelMap{{"key", "k"}, {"size", 1}, {"dateModified", 1}}});
  });
  const auto photos = await(AndroidFolderLibraryApi::queryPhotos(kTree, {"image/jpeg"}, true));
  ASSERT_EQ(photos.size(), 1);
  EXPECT_EQ(photos[0].mimeType, "application/octet-stream");
  EXPECT_EQ(QFileInfo(AndroidFolderLibraryApi::cacheFileFor("/m", photos[0])).fileName(), "k.bin");
}

TEST_F(AndroidFolderLibraryTest, ReadsADocumentByKey) {
  // Echoes the key as the bytes, so the result shows that the key arrived whole, dot included.
  native_.on(QStringLiteral("readFolderPhotoBytes"),
             [](const ChannelValue& args) { return ChannelValue(args[QStringLiteral("key")].toString().toUtf8()); });
  EXPECT_EQ(await(AndroidFolderLibraryApi::readBytes("doc.1")), QByteArray("doc.1"));
}

}  // namespace
}  // namespace zandel
