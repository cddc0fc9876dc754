// A scan in temporary folders with its own engine data folder.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scan/scan_job.h"
#include "store/photo_store.h"
#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel::testing {

// The tests share one store per fixture, so a second scan sees what the first one wrote, and a
// test can write to the database between two scans.
class ScanTest : public ::testing::Test {
 protected:
  std::filesystem::path root() const { return toPath(photos_.path()); }

  engine::ScanSpec spec() const {
    engine::ScanSpec spec;
    spec.roots = {{root(), false}};
    return spec;
  }

  // Opened on first use and kept for later calls. After reopenStore() has dropped it, the next
  // call opens the same file again.
  engine::PhotoStore& store() {
    if (!store_) store_ = std::make_unique<engine::PhotoStore>(data_.path() / "engine.sqlite3");
    return *store_;
  }
  // Opens the database afresh, as a restarted engine would.
  void reopenStore() { store_.reset(); }

  // Each call builds a new job over the shared store. Without a sink the job gets one that returns
  // true for each report.
  std::optional<engine::ScanReport> scan(const engine::ScanSpec& spec, const engine::ProgressSink& sink = {}) {
    engine::ScanJob job(spec, store(), data_.path() / "cache" / "thumbnails");
    return job.run(sink ? sink : [](const engine::ScanProgress&) { return true; });
  }

  // A missing report is recorded as a failure, and an empty one is returned so that the test can
  // go on.
  engine::ScanReport scanOk(const engine::ScanSpec& spec) {
    auto report = scan(spec);
    EXPECT_TRUE(report.has_value());
    return report.value_or(engine::ScanReport{});
  }

  // Every photo of the report with where it landed.
  struct Found {
    engine::PhotoReport photo;
    std::string list;  // "exact", "similar", "screenshots", "unusable", "ungrouped"
    // Stays -1 for photos outside the groups.
    std::int64_t group = -1;
  };
  // A photo in two lists would appear twice, so a check on the size also notices duplicates.
  static std::vector<Found> everything(const engine::ScanReport& report) {
    std::vector<Found> all;
    for (const auto& group : report.grouping.groups) {
      for (const auto& photo : group.photos) all.push_back({photo, group.exact ? "exact" : "similar", group.id});
    }
    for (const auto& photo : report.grouping.screenshots) all.push_back({photo, "screenshots"});
    for (const auto& photo : report.grouping.unusable) all.push_back({photo, "unusable"});
    for (const auto& photo : report.grouping.ungrouped) all.push_back({photo, "ungrouped"});
    return all;
  }
  // Compares the file name without its folder and returns the first match, groups before the other
  // lists.
  static std::optional<Found> find(const engine::ScanReport& report, const std::string& fileName) {
    for (auto& found : everything(report)) {
      if (std::filesystem::path(found.photo.path).filename() == fileName) return found;
    }
    return std::nullopt;
  }

  // Members are destroyed in reverse order, so the store closes before the folder with its
  // database is removed.
  ScopedEngineDataDir data_;
  QTemporaryDir photos_;
  std::unique_ptr<engine::PhotoStore> store_;
};

}  // namespace zandel::testing
