// A trash copy whose name is no UTF-8 (left by an older version, or put there
// by hand), read by the application through the real engine: the list reads,
// and the photo goes into a folder the person picks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "app/app_test_env.h"
#include "app/support/real_engine.h"
#include "services/trash/trash_api.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::await;
using testing::readFileBytes;
using testing::RealEngine;

TEST(OddTrashNames, AreListedAndRestoreIntoAChosenFolder) {
  testing::AppTestEnv env;
  QTemporaryDir folder;
  const std::filesystem::path data = folder.filePath(QStringLiteral("engine")).toStdString();
  const std::filesystem::path entry = data / "trash/files/00000000000000000000000000000001";
  std::filesystem::create_directories(entry);
  std::ofstream(entry / "IMG_\xff.jpg", std::ios::binary) << "old pixels";
  RealEngine engine(RealEngine::DesktopTrash::none, QString::fromStdString(data.string()));
  const TrashApi api;

  const std::vector<TrashEntryDto> listed = await(api.list());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(QString::fromStdString(listed[0].originalPath), QStringLiteral(u"IMG_\uFFFD.jpg"));
  QTemporaryDir chosen;
  const QString restored = await(api.restoreToFolder(listed[0], chosen.path()));

  EXPECT_EQ(QFileInfo(restored).dir().path(), chosen.path());
  EXPECT_EQ(readFileBytes(restored), QByteArray("old pixels"));
  EXPECT_TRUE(await(api.list()).empty());
}

}  // namespace
}  // namespace zandel
