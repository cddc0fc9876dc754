// The photo store when another connection holds the database's write lock
// (a second store on one file): a transaction that cannot begin fails as
// such, and nothing is written outside a transaction.
#include "store/photo_store.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel::engine {
namespace {

TEST(PhotoStoreTransactionTest, ATransactionThatCannotBeginWritesNothing) {
  QTemporaryDir folder;
  const std::filesystem::path file = testing::toPath(folder.path()) / "engine.sqlite3";
  // Another connection's lock is waited for only briefly here (seconds in the engine).
  PhotoStore store(file, std::chrono::milliseconds(20));
  const auto rows = store.lookup({FileKey{"/photos/a.jpg", 10, 1}});
  ASSERT_EQ(rows.size(), 1u);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    store.saveMeasures({PhotoStore::Measured{rows[0].id, nullptr, std::nullopt, std::string("/thumbs/a.jpg")}});
    ADD_FAILURE() << "the measures were saved while another connection held the lock";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("cannot begin a transaction"), std::string::npos) << error.what();
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(store.thumbnailForPath("/photos/a.jpg"), std::nullopt);
}

}  // namespace
}  // namespace zandel::engine
