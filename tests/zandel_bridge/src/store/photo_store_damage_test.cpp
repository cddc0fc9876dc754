// A damaged engine store (no database any more, or cut short): kept aside,
// a fresh store in its place with what could still be read, the decisions
// first, and the application told once. Scans run again at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "events/engine_events.h"
#include "zandel_bridge/src/scan/scan_test_fixture.h"

namespace zandel::testing {
namespace {

namespace fs = std::filesystem;

enum class Damage { garbageHeader, cutInHalf };

class DamagedPhotoStore : public ScanTest {
 protected:
  void SetUp() override {
    engine::EngineEvents::resetForTesting();
    engine::EngineEvents::setSink([this](const engine::EngineEvent& event) { events.push_back(event); });
  }
  void TearDown() override { engine::EngineEvents::resetForTesting(); }

  fs::path file() const { return data_.path() / "engine.sqlite3"; }

  void damage(Damage how) {
    reopenStore();  // closed: everything is in the file itself
    if (how == Damage::cutInHalf) {
      fs::resize_file(file(), fs::file_size(file()) / 2);
      return;
    }
    std::fstream out(file(), std::ios::in | std::ios::out | std::ios::binary);
    out.write(std::string(100, '\x5A').data(), 100);
  }

  std::vector<engine::EngineEvent> keptAside() const {
    std::vector<engine::EngineEvent> found;
    for (const auto& event : events) {
      if (event.name == "photo_store_kept_aside") found.push_back(event);
    }
    return found;
  }
  static std::int64_t number(const engine::EngineEvent& event, const std::string& key) {
    for (const auto& field : event.fields) {
      if (field.key == key) return std::get<std::int64_t>(field.value);
    }
    return -1;
  }

  std::vector<engine::EngineEvent> events;
};

TEST_F(DamagedPhotoStore, AScanRunsAgainAtOnceAndThePersonIsToldOnce) {
  saveImage(syntheticPhoto(1), root() / "one.jpg");
  saveImage(syntheticPhoto(2), root() / "two.jpg");
  ASSERT_EQ(everything(scanOk(request())).size(), 2u);
  damage(Damage::garbageHeader);

  const auto report = scan(request());
  ASSERT_TRUE(report.has_value()) << "a damaged store must not refuse the scan";
  EXPECT_EQ(everything(*report).size(), 2u);
  ASSERT_EQ(keptAside().size(), 1u);
  EXPECT_EQ(keptAside()[0].level, engine::EventLevel::warn);
  EXPECT_TRUE(fs::exists(data_.path() / "engine.sqlite3.bad"));

  // The fresh store is sound: opening it again reports nothing more.
  reopenStore();
  EXPECT_EQ(everything(scanOk(request())).size(), 2u);
  EXPECT_EQ(keptAside().size(), 1u);
  // A second damage keeps the first kept-aside file and puts the new one beside it.
  damage(Damage::garbageHeader);
  scanOk(request());
  EXPECT_TRUE(fs::exists(data_.path() / "engine.sqlite3.bad"));
  EXPECT_TRUE(fs::exists(data_.path() / "engine.sqlite3.bad.2"));
}

TEST_F(DamagedPhotoStore, WhatCanStillBeReadIsKeptTheDecisionsFirst) {
  // Enough photos for the tables to span many pages; "keep" on the first ten and the last ten.
  std::vector<engine::FileKey> files;
  for (int i = 0; i < 3000; ++i) files.push_back({"/photos/IMG_" + std::to_string(i) + ".jpg", 1000 + i, i});
  const auto rows = store().lookup(files);
  for (int i = 0; i < 10; ++i) {
    store().setDecision(rows[i].id, "keep");
    store().setDecision(rows[rows.size() - 1 - i].id, "keep");
  }
  store().setDecision(rows[20].id, "delete");
  const std::int64_t lastId = rows.back().id;
  damage(Damage::cutInHalf);

  const std::int64_t kept = store().countKept();
  const auto reported = keptAside();
  ASSERT_EQ(reported.size(), 1u);
  const auto& event = reported[0];
  std::cout << "[ SALVAGE  ] a store cut in half: " << number(event, "photosSalvaged") << " of 3000 photos and " << kept
            << " of 20 kept-photo decisions read back\n";
  EXPECT_GE(kept, 10) << "the decisions of the photos whose rows could be read";
  EXPECT_EQ(number(event, "keptSalvaged"), kept);
  EXPECT_EQ(number(event, "decisionsSalvaged"), kept + 1);
  EXPECT_GT(number(event, "photosSalvaged"), 0);
  EXPECT_LT(number(event, "photosSalvaged"), 3000);

  // A salvaged photo keeps its id and its decision; one that could not be read is new, under an id never
  // given before (the application may still hold the old ones).
  const auto again = store().lookup({files.front(), files.back()});
  EXPECT_EQ(again[0].id, rows.front().id);
  EXPECT_EQ(again[0].decision, "keep");
  EXPECT_GT(again[1].id, lastId);
  EXPECT_FALSE(again[1].decision.has_value());
}

// The store swapped for a link to a file outside the data folder is never opened through it (the database
// would be written there): the link is kept aside like a damaged store and a fresh one starts.
TEST_F(DamagedPhotoStore, AStoreSwappedForALinkIsKeptAsideAndNothingIsWrittenThroughIt) {
  saveImage(syntheticPhoto(1), root() / "one.jpg");
  ASSERT_EQ(everything(scanOk(request())).size(), 1u);
  reopenStore();
  QTemporaryDir elsewhere;
  const fs::path outside = toPath(elsewhere.path()) / "file";
  std::ofstream(outside).close();
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file().string() + suffix);
  fs::create_symlink(outside, file());

  EXPECT_EQ(everything(scanOk(request())).size(), 1u);
  reopenStore();
  EXPECT_EQ(fs::file_size(outside), 0u) << "nothing was written through the link";
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.parent_path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_symlink(data_.path() / "engine.sqlite3.bad"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
  EXPECT_EQ(keptAside().size(), 1u);
}

}  // namespace
}  // namespace zandel::testing
