#include "utils/formatters.h"

#include <gtest/gtest.h>

#include "utils/cloud_path.h"

namespace zandel {
namespace {

using namespace std::chrono;

TEST(FormatBytes, PicksTheUnitBeforeRounding) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1280, "1.3 KB"},
      {1'048'575, "1024.0 KB"},
      {1'048'576, "1.0 MB"},
      {1'073'741'823, "1024.0 MB"},
      {1'073'741'824, "1.00 GB"},
      {1'207'959'552, "1.13 GB"},
      {5'000'000'000, "4.66 GB"},
      {-5, "-5 B"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatBytes(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(FormatElapsed, DropsFractionsAndAddsHoursOnlyWhenNeeded) {
  const std::pair<microseconds, const char*> cases[] = {
      {0s, "0:00"}, {59'900ms, "0:59"}, {61s, "1:01"}, {3599s, "59:59"}, {3600s, "1:00:00"}, {100h, "100:00:00"},
  };
  for (const auto& [duration, text] : cases) EXPECT_EQ(formatElapsed(duration), QString::fromUtf8(text));
}

TEST(FileFormatLabel, UpperCasesTheLastExtension) {
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"C:\\Photos\\IMG_0001.jpeg", QStringLiteral("JPEG")},
      {"/p/scan.Tif", QStringLiteral("TIF")},
      {"archive.tar.gz", QStringLiteral("GZ")},
      {"/p/README", std::nullopt},
      {"/p/.hidden", std::nullopt},
      {"/p/..", std::nullopt},
      {"/p/name.", QString()},
      {"/p/photo.cr3/", QStringLiteral("CR3")},
  };
  for (const auto& [path, label] : cases) EXPECT_EQ(fileFormatLabel(QString::fromUtf8(path)), label) << path;
}

TEST(CloudPath, RecognisesSyncClientsByTheirFolders) {
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"C:\\Users\\a\\OneDrive\\Pictures", QStringLiteral("OneDrive")},
      {"G:\\My Drive\\Photos", QStringLiteral("Google Drive")},
      {"G:\\My Drive", QStringLiteral("Google Drive")},
      {"G:\\My Drives\\x", std::nullopt},
      {"D:\\Backup\\iCloud Photos", QStringLiteral("iCloud Drive")},
      {"/Users/a/Library/Mobile Documents/com~apple~CloudDocs/x", QStringLiteral("iCloud Drive")},
      {"D:\\Photos", std::nullopt},
  };
  for (const auto& [path, provider] : cases) EXPECT_EQ(cloudProviderName(QString::fromUtf8(path)), provider) << path;
  EXPECT_FALSE(looksLikeCloudSyncedPath(QStringLiteral("D:\\Photos")));
  EXPECT_TRUE(looksLikeCloudSyncedPath(QStringLiteral("/Users/a/Library/CloudStorage/Box-Box/x")));
}

}  // namespace
}  // namespace zandel
