/*
 * Checks which other photos of a group are marked keep, and the fixed texts that stand for the
 * shared enums. Those texts differ from the C++ names in one place: PhotoAction::remove is written
 * as "delete".
 */
#include "services/photos/photo_action.h"

#include <gtest/gtest.h>

#include "services/photos/scan_source.h"
#include "services/platform/ui_platform.h"

namespace zandel {
namespace {

PhotoDto photo(qint64 id) {
  PhotoDto p;
  p.id = id;
  return p;
}

QList<qint64> ids(const QList<PhotoDto>& photos) {
  QList<qint64> out;
  for (const PhotoDto& p : photos) out << p.id;
  return out;
}

TEST(KeptOthersInGroupTest, OnlyOtherPhotosMarkedKeepInGroupOrder) {
  GroupDto group;
  group.photos = makeWireList<PhotoDto>({photo(1), photo(2), photo(3), photo(4)});
  // Photo 4 has no decision, which counts as not kept. Asking for photo 1 leaves only 3, since the
  // photo asked about is never in its own result; asking for 4 gives 1 and 3.
  const PhotoDecisions decisions{{1, PhotoAction::keep}, {2, PhotoAction::remove}, {3, PhotoAction::keep}};
  EXPECT_EQ(ids(keptOthersInGroup(group, photo(1), decisions)), QList<qint64>{3});
  EXPECT_EQ(ids(keptOthersInGroup(group, photo(4), decisions)), (QList<qint64>{1, 3}));
  EXPECT_TRUE(keptOthersInGroup(group, photo(2), {}).isEmpty());
  EXPECT_TRUE(keptOthersInGroup(GroupDto{}, photo(1), decisions).isEmpty());
}

TEST(SharedEnumsTest, EngineNamesAndTextForms) {
  EXPECT_EQ(engineName(PhotoAction::keep), QStringLiteral("keep"));
  EXPECT_EQ(engineName(PhotoAction::remove), QStringLiteral("delete"));
  EXPECT_EQ(photoActionFromEngineName(QStringLiteral("delete")), PhotoAction::remove);
  // Names match by exact letter case; an unknown one gives no value instead of a default action.
  EXPECT_EQ(photoActionFromEngineName(QStringLiteral("Delete")), std::nullopt);
  EXPECT_EQ(enumText(PhotoAction::remove), QStringLiteral("PhotoAction.delete"));
  EXPECT_EQ(enumText(ScanSource::folders), QStringLiteral("ScanSource.folders"));
  EXPECT_EQ(enumText(ScanSource::applePhotos), QStringLiteral("ScanSource.applePhotos"));
  EXPECT_EQ(enumText(UiPlatform::windows), QStringLiteral("UiPlatform.windows"));
}

}  // namespace
}  // namespace zandel
