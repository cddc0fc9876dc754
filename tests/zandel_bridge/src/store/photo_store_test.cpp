/*
 * Replaces a scanned photo while the database refuses new photo rows, and checks that the earlier
 * thumbnail survives the failed lookup and is deleted only once a later scan has stored the new
 * row.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "zandel_bridge/src/scan/scan_test_fixture.h"

namespace zandel::testing {
namespace {

TEST_F(ScanTest, ANewVersionsFailedLookupKeepsTheOldThumbnail) {
  saveImage(syntheticPhoto(90), root() / "photo.jpg");
  const auto first = scanOk(request());
  const std::string thumbnail = *find(first, "photo.jpg")->photo.thumbnailPath;
  ASSERT_TRUE(std::filesystem::exists(thumbnail));

  // The row of the new version cannot be written: the old row stays, and with
  // it the thumbnail it names.
  sqlite3* db = nullptr;
  // A second connection to the store's own file: a trigger created here also acts on the store's
  // inserts.
  ASSERT_EQ(sqlite3_open((data_.path() / "engine.sqlite3").string().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON photos BEGIN SELECT RAISE(ABORT, 'full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  saveImage(syntheticPhoto(91, 600, 400), root() / "photo.jpg");
  const std::filesystem::path file = root() / "photo.jpg";
  EXPECT_THROW(store().lookup({{file.string(), static_cast<std::int64_t>(std::filesystem::file_size(file)), 1}}),
               std::runtime_error);
  EXPECT_TRUE(std::filesystem::exists(thumbnail));

  // The trigger is part of the database schema, so closing this connection would not remove it. It
  // must be dropped before the next scan can insert.
  ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const auto second = scanOk(request());
  EXPECT_FALSE(std::filesystem::exists(thumbnail)) << "gone once the new version's row is in";
  EXPECT_TRUE(std::filesystem::exists(*find(second, "photo.jpg")->photo.thumbnailPath));
}

}  // namespace
}  // namespace zandel::testing
