/*
 * Checks the text helpers that turn raw numbers, stored photo values and paths into what the user
 * reads, and the path checks that spot a cloud-synced folder. Each test walks a table of input and
 * expected text, and most put the input in the failure message so a broken row can be found. The
 * tables are the contract: they fix rounding, units, and the difference between an empty answer
 * and none. No state is shared, so the order of the tests doesn't matter.
 */
#include "utils/formatters.h"

#include <gtest/gtest.h>

#include "utils/cloud_path.h"

namespace zandel {
namespace {

using namespace std::chrono;

TEST(FormatBytes, PicksTheUnitBeforeRounding) {
  // The unit comes from the raw byte count, not from the rounded figure: 1'048'575 is one byte
  // short of a megabyte, so it stays in KB and reads 1024.0. Exact halves round up: 1280 / 1024 =
  // 1.25 gives 1.3, and 1'207'959'552 bytes = 1.125 GB gives 1.13.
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
  // 59'900ms is 59.9 s and must not round up to 1:00. Hours are not wrapped into days, so 100h
  // stays 100.
  const std::pair<microseconds, const char*> cases[] = {
      {0s, "0:00"}, {59'900ms, "0:59"}, {61s, "1:01"}, {3599s, "59:59"}, {3600s, "1:00:00"}, {100h, "100:00:00"},
  };
  for (const auto& [duration, text] : cases) EXPECT_EQ(formatElapsed(duration), QString::fromUtf8(text));
}

TEST(FileFormatLabel, UpperCasesTheLastExtension) {
  // An empty label and no label are different results: a name ending in a dot gives an empty
  // string, while a name without a dot, or with only leading dots, gives nullopt. A trailing slash
  // is ignored.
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

// Printable EXIF values as the fixture photos store them (reduced), and the
// text a camera shows for each.
TEST(CaptureFacts, ReadAsACameraShowsThem) {
  // 29/20 is 1.45, which a double holds as slightly less, yet f/1.5 is expected. Text that is not
  // a number or fraction passes through after the "f/".
  const std::pair<const char*, const char*> apertures[] = {
      {"14/5", "f/2.8"},
      {"7/2", "f/3.5"},
      {"8", "f/8"},
      {"47/5", "f/9.4"},
      {"71/10", "f/7.1"},
      {"63/10", "f/6.3"},
      {"11744051/4194304", "f/2.8"},
      {"9227469/4194304", "f/2.2"},
      {"22", "f/22"},
      {"13", "f/13"},
      {"9/5", "f/1.8"},
      {"127/50", "f/2.5"},
      {"29/20", "f/1.5"},
      {"0", "f/0"},
      {"-2", "f/-2"},
      {"[14, 5]", "f/[14, 5]"},
  };
  for (const auto& [stored, shown] : apertures) EXPECT_EQ(formatAperture(QString::fromUtf8(stored)), shown) << stored;
  // A fraction over 1 is kept, so 1/2 is not turned into 0.5s. Others become 1/n when short:
  // 5/1067 gives 1067 / 5 = 213.4, so 1/213s, while 3/10 reads as a decimal.
  const std::pair<const char*, const char*> speeds[] = {
      {"1/250", "1/250s"},
      {"1/1799", "1/1799s"},
      {"10", "10s"},
      {"4", "4s"},
      {"2/5", "0.4s"},
      {"13/10", "1.3s"},
      {"3/10", "0.3s"},
      {"8947849/268435456", "1/30s"},
      {"5/1067", "1/213s"},
      {"51/100000", "1/1961s"},
      {"13043/1000000", "1/77s"},
      {"6710887/1073741824", "1/160s"},
      {"1/2", "1/2s"},
      {"0", "0s"},
  };
  for (const auto& [stored, shown] : speeds) EXPECT_EQ(formatShutterSpeed(QString::fromUtf8(stored)), shown) << stored;
  const std::pair<const char*, const char*> focalLengths[] = {
      {"50", "50mm"},           {"21/5", "4.2mm"},   {"13", "13mm"},    {"341/16", "21.3mm"},
      {"43883/1000", "43.9mm"}, {"117/25", "4.7mm"}, {"15/2", "7.5mm"}, {"-35", "-35mm"},
  };
  for (const auto& [stored, shown] : focalLengths)
    EXPECT_EQ(formatFocalLength(QString::fromUtf8(stored)), shown) << stored;
}

TEST(CloudPath, RecognisesSyncClientsByTheirFolders) {
  // A folder must match by its whole name, so "My Drives" is not "My Drive".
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
