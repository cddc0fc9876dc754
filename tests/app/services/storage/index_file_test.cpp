#include "services/storage/index_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/fake_platform.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::readFileBytes;
using testing::writeFileBytes;

TEST(IndexFile, WritesVersionFirstAndReplacesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("nested/trash_drives.json"));
  ASSERT_TRUE(IndexFile::write(path, QJsonArray{QJsonObject{{QStringLiteral("a"), 1}}}));
  ASSERT_TRUE(IndexFile::write(path, QJsonArray{QJsonObject{{QStringLiteral("b"), 2}}}));
  EXPECT_EQ(readFileBytes(path), QByteArray(R"({"version":1,"entries":[{"b":2}]})"));
  EXPECT_EQ(IndexFile::read(path), (QJsonArray{QJsonObject{{QStringLiteral("b"), 2}}}));
  // No temporary file is left beside the target.
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("nested"))).entryList(QDir::Files).size(), 1);
}

// A kill or power cut after the rename must not leave an empty file in the old one's place.
TEST(IndexFile, TheNewFileIsOnTheDiskBeforeItTakesTheName) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("trash_drives.json"));
  testing::FakePlatform platform;
  ASSERT_TRUE(IndexFile::write(path, QJsonArray{QJsonObject{{QStringLiteral("a"), 1}}}));
  EXPECT_EQ(platform.fileSteps, QStringList{QStringLiteral("sync ") + path});
}

TEST(IndexFile, MissingFileReadsEmpty) {
  QTemporaryDir dir;
  EXPECT_TRUE(IndexFile::read(dir.filePath(QStringLiteral("none.json"))).isEmpty());
}

// One bad byte must not cost every record: the damaged file is kept aside.
TEST(IndexFile, DamagedFileReadsEmptyAndIsKeptAside) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {{"truncated", R"({"version":1,"entries":[{"a":1})"},
                        {"not an object", "[1,2]"},
                        {"entries not a list", R"({"version":1,"entries":{}})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.json"));
    writeFileBytes(path, c.bytes);
    EXPECT_TRUE(IndexFile::read(path).isEmpty());
    EXPECT_EQ(readFileBytes(path + QStringLiteral(".bad")), c.bytes);
    EXPECT_FALSE(QFile::exists(path));
  }
}

}  // namespace
}  // namespace zandel
