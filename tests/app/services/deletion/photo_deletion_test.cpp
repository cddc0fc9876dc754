/*
 * Covers the deletion of one photo, either into a trash or for good, and the step that brings back
 * a phone photo's file beforehand. A scripted engine records its calls in order, which shows that
 * the delete decision is stored before the file is touched, and that a missing consent stops
 * everything before that. The last fixture adds a scripted media store and a real folder, so that
 * the rewritten file can be read from disk.
 */
#include "services/deletion/photo_deletion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "app/services/phone_libraries/fake_native_side.h"
#include "app/services/trash/scripted_trash_engine.h"
#include "services/core/state_error.h"
#include "services/deletion/photo_changed_since_scan.h"
#include "services/storage/app_support_root.h"
#include "src/engine/engine_declared_error.h"
#include "src/engine/engine_panic.h"
#include "support/files.h"
#include "wire/calls/trash_photo_call.h"

namespace zandel {
namespace {

using testing::await;
using testing::failureOf;
using testing::ScriptedTrashEngine;
using testing::ScriptedTrashTest;

const PhotoDto kPhoto{.id = 7, .path = "/photos/a.jpg", .sizeBytes = 100};

using PhotoDeletionTest = ScriptedTrashTest;

TEST_F(PhotoDeletionTest, TrashingStoresTheDecisionFirstAndAsksForTheRecycleBin) {
  trash.recycleBinTakes = [](const std::string&) { return true; };

  const TrashedPhoto trashed = await(deletePhotoAndTrash(kPhoto));

  // The order matters: with the decision stored first, a move that fails leaves the photo marked
  // for deletion.
  EXPECT_EQ(trash.log, (QStringList{"setDecision 7 delete", "trashPhoto /photos/a.jpg"}));
  EXPECT_TRUE(trashed.systemTrash);
  EXPECT_EQ(trashed.entryId, QStringLiteral("e1"));
  // The engine was asked to prefer the system trash.
  const auto call = engine.lastCall();
  // The engine's log shows only the path, so the preference is decoded from the argument bytes of
  // the recorded call.
  EngineWireReader r(call.arguments);
  EXPECT_TRUE(readArguments<TrashPhotoCall>(r).preferSystemTrash);
  EXPECT_FALSE(logHas(QStringLiteral("system_trash_refused")));
}

TEST_F(PhotoDeletionTest, ARefusalOfTheRecycleBinIsLoggedAndThePhotoGoesToTheApplicationTrash) {
  // A refusal is not a failure: the move still succeeds, into the other trash, and the reason is
  // passed back to be logged.
  trash.refusalReason = [](const std::string&) { return std::string("volume has no recycle bin"); };

  const TrashedPhoto trashed = await(deletePhotoAndTrash(kPhoto));

  EXPECT_FALSE(trashed.systemTrash);
  EXPECT_TRUE(logHas(QStringLiteral(R"("lvl":"warn")"))) << logLines().join(u'\n').toStdString();
  EXPECT_TRUE(logHas(QStringLiteral(R"("ev":"system_trash_refused","f":{"reason":"volume has no recycle bin"}})")));
}

TEST_F(PhotoDeletionTest, AFailedTrashMoveRaisesTheEnginesMessageAndKeepsTheDeleteDecision) {
  trash.trashFailure = [](const std::string&) { return ScriptedTrashEngine::Failure::declared("access denied"); };

  const auto failure = failureOf<EngineDeclaredError>(deletePhotoAndTrash(kPhoto));

  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message(), QStringLiteral("access denied"));
  // The decision was stored before the move and is not taken back when the move fails.
  EXPECT_EQ(trash.decisions[7], std::optional<std::string>("delete"));
  EXPECT_TRUE(trash.entries.empty());
}

TEST_F(PhotoDeletionTest, TheEnginesRefusalOfAChangedPhotoIsItsOwnFailureForBothRoads) {
  // This wording turns the engine's declared error into PhotoChangedSinceScan, whereas "access
  // denied" in the test above stays an EngineDeclaredError.
  const auto refusal = [](const std::string& path) {
    return ScriptedTrashEngine::Failure::declared("cannot change \"" + path + "\": it changed since it was scanned");
  };
  trash.trashFailure = refusal;
  trash.permanentDeleteFailure = refusal;
  const auto consent = std::make_shared<const PermanentDeleteConsent>(QSet<std::int64_t>{7});

  const auto trashed = failureOf<PhotoChangedSinceScan>(deletePhotoAndTrash(kPhoto));
  ASSERT_TRUE(trashed);
  EXPECT_EQ(trashed->photo(), kPhoto);
  EXPECT_STREQ(trashed->what(), "cannot change \"/photos/a.jpg\": it changed since it was scanned");
  // The 100 bytes come from kPhoto.sizeBytes; the engine is handed the size seen by the scan.
  EXPECT_EQ(trash.trashScannedSizes["/photos/a.jpg"], std::optional<std::int64_t>(100));
  EXPECT_TRUE(failureOf<PhotoChangedSinceScan>(permanentlyDeletePhoto(kPhoto, consent)));
}

TEST_F(PhotoDeletionTest, PermanentDeleteWithoutConsentForThatPhotoRaisesBeforeAnyEngineCall) {
  const auto others = std::make_shared<const PermanentDeleteConsent>(QSet<std::int64_t>{8, 9});
  // A null consent and one that names only photos 8 and 9 are refused alike, with the same
  // message.
  for (const ConsentPtr& consent : {ConsentPtr(), others}) {
    const auto failure = failureOf<StateError>(permanentlyDeletePhoto(kPhoto, consent));
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), "photo 7 was not confirmed for permanent delete");
  }
  // Not even the delete decision for photo 7 was stored.
  EXPECT_TRUE(engine.calls().empty());
}

TEST_F(PhotoDeletionTest, PermanentDeleteWithConsentStoresTheDecisionThenDeletes) {
  const auto consent = std::make_shared<const PermanentDeleteConsent>(QSet<std::int64_t>{7});

  await(permanentlyDeletePhoto(kPhoto, consent));

  // The size from the scan goes along here too, after the decision, as with a move to the trash.
  EXPECT_EQ(trash.log, (QStringList{"setDecision 7 delete", "permanentlyDeleteOffDrivePhoto /photos/a.jpg size 100"}));
}

TEST_F(PhotoDeletionTest, GoesToSystemTrashIsTheEnginesAnswerAndNoOnAnyFailure) {
  trash.setSystemTrashAvailable(true);
  EXPECT_TRUE(goesToSystemTrash(QStringLiteral("/photos/a.jpg")));
  trash.setSystemTrashAvailable(false);
  EXPECT_FALSE(goesToSystemTrash(QStringLiteral("/photos/a.jpg")));
  // The reply is the panic code alone with nothing behind it. The failure to decode it must come
  // out as false and not as an exception.
  engine.setSyncReply({static_cast<std::uint8_t>(ReplyCode::panic)});  // an undecodable panic
  EXPECT_FALSE(goesToSystemTrash(QStringLiteral("/photos/a.jpg")));
  EngineBridge::setInstanceForTesting(nullptr);  // the real bridge, never initialised
  EXPECT_FALSE(goesToSystemTrash(QStringLiteral("/photos/a.jpg")));
}

// A phone photo whose mirror copy was evicted gets its file back before it is
// trashed; one whose bytes cannot be had stays out of the commit.
class EnsureLibraryCopyTest : public ScriptedTrashTest {
 protected:
  void SetUp() override {
    ScriptedTrashTest::SetUp();
    // The root is reset before it is initialised, so that it is worked out again for this test's
    // environment and not kept from an earlier one.
    AppSupportRoot::resetForTesting();
    await(AppSupportRoot::init());
    mediaStore.on(QStringLiteral("readBytes"), [](const ChannelValue& args) {
      // Only id 42 has bytes; another id, such as 43, gets a native error.
      if (args[QStringLiteral("id")].toInt() == 42) return ChannelValue(QByteArray("jpeg bytes"));
      throw testing::nativeError();
    });
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp, while the base fixture is still in place.
    AppSupportRoot::resetForTesting();
    ScriptedTrashTest::TearDown();
  }
  // The media store id appears only in the file name, as in "42_IMG.jpg", while the photo's own id
  // is 1. The request for id 42 must therefore be derived from the path.
  PhotoDto mirrored(std::int64_t mediaStoreId) const {
    return PhotoDto{
        .id = 1,
        .path = env.filePath(QStringLiteral("mediastore_cache/media/%1_IMG.jpg").arg(mediaStoreId)).toStdString()};
  }

  testing::FakeNativeSide mediaStore{QStringLiteral("zandel/media_store")};
};

TEST_F(EnsureLibraryCopyTest, AnEvictedMirrorCopyIsWrittenBackFromTheLibrary) {
  const PhotoDto photo = mirrored(42);
  EXPECT_TRUE(await(ensureLibraryCopy(photo)));
  EXPECT_EQ(testing::readFileBytes(QString::fromStdString(photo.path)), QByteArray("jpeg bytes"));
}

TEST_F(EnsureLibraryCopyTest, AMirrorCopyWhoseBytesCannotBeHadIsNotAvailable) {
  const PhotoDto photo = mirrored(43);
  EXPECT_FALSE(await(ensureLibraryCopy(photo)));
  // A failed read leaves no empty or partial file at the path, which could pass for the photo.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(photo.path)));
}

TEST_F(EnsureLibraryCopyTest, OrdinaryPhotosNeedNothing) {
  // The path lies outside the mirror folder, so true means that there is nothing to fetch, not
  // that the file was found.
  EXPECT_TRUE(await(ensureLibraryCopy(PhotoDto{.id = 1, .path = "/nowhere/IMG.jpg"})));
  EXPECT_TRUE(mediaStore.calls().isEmpty());
}

}  // namespace
}  // namespace zandel
