// The trash index lost, emptied, overwritten, cut short, replaced by an older
// copy, or left without its write-ahead log after a kill, with 60 photos in
// each trash: every photo is still listed once (or back at its place) and
// comes back where it was, and what the opening did is reported.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "events/engine_events.h"
#include "killed_at_step.h"
#include "photo_files.h"
#include "scratch_folder.h"
#include "scratch_trash.h"
#include "trash/entry_record.h"
#include "trash/file_ops.h"
#include "trash/trash_store.h"
#include "trash_consistency.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

constexpr int kPerTrash = 60;

enum class Damage { deleted, empty, garbageHeader, truncated, olderCopy, lostLogAfterKill };

struct DamageCase {
  const char* name;
  Damage damage;
  bool keptAside;  // the file is no database any more and must be kept for a supporter
};

class IndexDamage : public ::testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override {
    world = scratchTrashWorld(scratch, scratch / "photos");
    contents = writeNumberedPhotos(world.photos, 2 * kPerTrash, 2000, 7);
    EngineEvents::resetForTesting();
    EngineEvents::setSink([this](const EngineEvent& event) { events.push_back(event); });
  }
  void TearDown() override { EngineEvents::resetForTesting(); }

  fs::path photo(int i) const { return world.photos / ("IMG_" + std::to_string(i) + ".jpg"); }
  fs::path index(const char* suffix = "") const { return world.trash / (std::string("index.sqlite") + suffix); }

  Fallible<std::unique_ptr<TrashStore>> open() { return openScratchTrash(scratch); }

  // The first half of the photos into the application's trash, the second into the system trash.
  static void trash(TrashStore& store, const fs::path& photo, int i) {
    auto trashed = store.trashPhoto(utf8Of(photo), std::nullopt, i >= kPerTrash);
    ASSERT_TRUE(trashed.ok()) << trashed.error();
    ASSERT_EQ(trashed.value().systemTrash, i >= kPerTrash);
  }

  void trashAll(TrashStore& store, bool (*which)(int)) {
    for (int i = 0; i < 2 * kPerTrash; ++i) {
      if (which(i)) trash(store, photo(i), i);
    }
  }

  void removeIndexFiles(std::initializer_list<const char*> suffixes) {
    for (const char* suffix : suffixes) fs::remove(index(suffix));
  }

  int count(const std::string& name) const {
    int found = 0;
    for (const EngineEvent& event : events) found += event.name == name ? 1 : 0;
    return found;
  }

  ScratchFolder scratch;
  TrashWorld world;
  std::map<std::string, std::string> contents;
  std::vector<EngineEvent> events;
};

TEST_P(IndexDamage, EveryPhotoStaysListedAndComesBack) {
  const Damage damage = GetParam().damage;
  int restoredMeanwhile = 0;
  if (damage == Damage::lostLogAfterKill) {
    // A process killed with its last changes only in the log, which is then lost.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto opened = open();
      if (!opened.ok()) ::_exit(3);
      for (int i = 0; i < 2 * kPerTrash; ++i) {
        if (!opened.value()->trashPhoto(utf8Of(photo(i)), std::nullopt, i >= kPerTrash).ok()) ::_exit(4);
      }
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed with " << WEXITSTATUS(status);
    ASSERT_GT(fs::file_size(index("-wal")), 0u) << "the kill should leave changes in the log";
    removeIndexFiles({"-wal", "-shm"});
  } else {
    auto store = std::move(open().value());
    if (damage == Damage::olderCopy) {
      // A backup of the index from when half the photos were trashed comes back after the rest went, and
      // after five of the first half came back.
      trashAll(*store, [](int i) { return i % kPerTrash < kPerTrash / 2; });
      store.reset();
      fs::copy_file(index(), scratch / "backup.sqlite");
      store = std::move(open().value());
      trashAll(*store, [](int i) { return i % kPerTrash >= kPerTrash / 2; });
      for (const TrashEntry& entry : store->listTrash().value()) {
        if (restoredMeanwhile == 5) break;
        ASSERT_EQ(store->restoreFromTrash(entry.entryId).value().outcome, RestoreOutcome::restored);
        ++restoredMeanwhile;
      }
    } else {
      trashAll(*store, [](int) { return true; });
    }
    store.reset();  // closing moves the log into the index file
    switch (damage) {
      case Damage::deleted:
        removeIndexFiles({"", "-wal", "-shm"});
        break;
      case Damage::empty:
        fs::resize_file(index(), 0);
        break;
      case Damage::garbageHeader: {
        std::string bytes = readBytes(index());
        for (std::size_t i = 0; i < 100; ++i) bytes[i] = static_cast<char>(0x5A ^ i);
        writeBytes(index(), bytes);
        break;
      }
      case Damage::truncated:
        fs::resize_file(index(), fs::file_size(index()) / 2);
        break;
      case Damage::olderCopy:
        removeIndexFiles({"", "-wal", "-shm"});
        fs::copy_file(scratch / "backup.sqlite", index());
        break;
      case Damage::lostLogAfterKill:
        break;
    }
  }

  auto reopened = open();
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  TrashStore& store = *reopened.value();
  // Lost: neither at its place nor listed. A photo in the system trash that is no longer listed is out of
  // the application's reach, though the desktop's trash still holds it.
  int lostFromAppTrash = 0;
  int lostFromSystemTrash = 0;
  const auto listed = store.listTrash().value();
  for (int i = 0; i < 2 * kPerTrash; ++i) {
    const std::string bytes = std::find_if(contents.begin(), contents.end(), [&](const auto& known) {
                                return known.second == photo(i).filename().string();
                              })->first;
    bool found = readBytes(photo(i)) == bytes;
    for (const TrashEntry& entry : listed) found = found || readBytes(pathFromUtf8(entry.trashPath)) == bytes;
    if (!found) ++(i < kPerTrash ? lostFromAppTrash : lostFromSystemTrash);
  }
  const int lost = lostFromAppTrash + lostFromSystemTrash;
  std::cout << "[ DAMAGE   ] " << GetParam().name << ": lost " << lostFromAppTrash << " of " << kPerTrash
            << " in the application's trash and " << lostFromSystemTrash << " of " << kPerTrash
            << " in the system trash; " << count("trash_entry_adopted") << " listed again\n";
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(everyPhotoOnce(store, world, contents));
  EXPECT_TRUE(indexAgreesWithFiles(store, world));
  EXPECT_EQ(listed.size(), 2u * kPerTrash - static_cast<std::size_t>(restoredMeanwhile));
  EXPECT_EQ(fs::exists(index(".bad")), GetParam().keptAside);
  EXPECT_EQ(count("trash_index_kept_aside"), GetParam().keptAside ? 1 : 0);
  if (damage == Damage::olderCopy) {
    EXPECT_EQ(count("trash_entry_adopted"), kPerTrash) << "the photos trashed after the backup";
    EXPECT_EQ(count("trash_entry_dropped"), restoredMeanwhile) << "rows of photos restored after the backup";
  } else if (damage != Damage::lostLogAfterKill) {
    EXPECT_EQ(count("trash_entry_adopted"), 2 * kPerTrash);
  }

  // Every photo comes back to its own place, byte for byte.
  for (const TrashEntry& entry : listed) {
    auto restored = store.restoreFromTrash(entry.entryId);
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored) << entry.originalPath;
    EXPECT_EQ(restored.value().restoredPath, entry.originalPath);
  }
  for (const auto& [bytes, name] : contents) EXPECT_EQ(readBytes(world.photos / name), bytes) << name;
  EXPECT_TRUE(store.listTrash().value().empty());
  EXPECT_TRUE(indexAgreesWithFiles(store, world));
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexDamage,
                         ::testing::Values(DamageCase{"Deleted", Damage::deleted, false},
                                           DamageCase{"Empty", Damage::empty, false},
                                           DamageCase{"GarbageHeader", Damage::garbageHeader, true},
                                           DamageCase{"Truncated", Damage::truncated, true},
                                           DamageCase{"OlderCopy", Damage::olderCopy, false},
                                           DamageCase{"LostLogAfterKill", Damage::lostLogAfterKill, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What opening does with files no row owns, one kind at a time.
class FilesWithoutRows : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineEvents::resetForTesting();
    EngineEvents::setSink([this](const EngineEvent& event) { events.push_back(event); });
  }
  void TearDown() override { EngineEvents::resetForTesting(); }

  std::unique_ptr<TrashStore> open() {
    auto opened = openScratchTrash(scratch);
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened.ok() ? std::move(opened).value() : nullptr;
  }
  fs::path trashFolder() const { return scratch / "data/trash"; }
  void loseTheIndex() {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(trashFolder() / (std::string("index.sqlite") + suffix));
  }
  const EngineEvent* find(const std::string& name) const {
    for (const EngineEvent& event : events) {
      if (event.name == name) return &event;
    }
    return nullptr;
  }
  static std::string text(const EngineEvent* event, const std::string& key) {
    for (const EventField& field : event ? event->fields : std::vector<EventField>{}) {
      if (field.key == key) return std::get<std::string>(field.value);
    }
    return {};
  }

  ScratchFolder scratch;
  std::vector<EngineEvent> events;
};

TEST_F(FilesWithoutRows, ACopyFromBeforeRecordsIsListedUnderItsNameAndGoesOnlyIntoAChosenFolder) {
  // What an older version left: a copy in its entry's folder, no record, and an index that is gone.
  const std::string id = "0123456789abcdef0123456789abcdef";
  writeBytes(trashFolder() / "files" / id / "IMG_2019.jpg", "old pixels");
  auto store = open();
  ASSERT_TRUE(store);

  const auto listed = store->listTrash().value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].entryId, id);
  EXPECT_EQ(listed[0].originalPath, "IMG_2019.jpg") << "its name, and no place";
  EXPECT_FALSE(listed[0].systemTrash);
  EXPECT_GE(listed[0].trashedAt, nowSeconds() - 5) << "the retention counts from when it was found";
  ASSERT_NE(find("trash_entry_adopted"), nullptr);
  EXPECT_EQ(text(find("trash_entry_adopted"), "originalPath"), "IMG_2019.jpg");

  // A restore has no place to go to: the application offers a folder instead.
  auto restored = store->restoreFromTrash(id);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::driveNotConnected);
  EXPECT_EQ(readBytes(pathFromUtf8(listed[0].trashPath)), "old pixels");

  // It now has a record of its own: a second loss of the index finds it again, with the same date.
  store.reset();
  loseTheIndex();
  store = open();
  ASSERT_EQ(store->listTrash().value().size(), 1u);
  EXPECT_EQ(store->listTrash().value()[0].trashedAt, listed[0].trashedAt);
}

TEST_F(FilesWithoutRows, OnlyCopiesOfPhotosStillAtTheirPlaceAreSwept) {
  const fs::path photos = scratch / "photos";
  writeBytes(photos / "back.jpg", "back");
  writeBytes(photos / "changed.jpg", "before");
  writeBytes(photos / "gone.jpg", "only copy");
  std::map<std::string, std::string> ids;
  {
    auto store = open();
    for (const char* name : {"back.jpg", "changed.jpg", "gone.jpg"}) {
      auto trashed = store->trashPhoto(utf8Of(photos / name), std::nullopt, false);
      ASSERT_TRUE(trashed.ok()) << trashed.error();
      ids[name] = trashed.value().entryId;
    }
  }
  loseTheIndex();
  // "back.jpg" is at its place again with the same bytes: its copy is a spare. "changed.jpg" has other bytes
  // at its place now: both stay. A temporary nothing tells the photo of may be the last copy: it stays.
  writeBytes(photos / "back.jpg", "back");
  writeBytes(photos / "changed.jpg", "after");
  writeBytes(trashFolder() / "tmp" / "00000000000000000000000000000001.part", "nobody's");
  fs::create_directories(trashFolder() / "files" / "00000000000000000000000000000002");  // an empty entry folder

  auto store = open();
  ASSERT_TRUE(store);
  std::map<std::string, std::string> listed;
  for (const TrashEntry& entry : store->listTrash().value()) listed[entry.originalPath] = readBytes(entry.trashPath);
  EXPECT_EQ(listed.count(utf8Of(photos / "back.jpg")), 0u);
  EXPECT_EQ(listed[utf8Of(photos / "changed.jpg")], "before");
  EXPECT_EQ(listed[utf8Of(photos / "gone.jpg")], "only copy");
  EXPECT_EQ(listed["00000000000000000000000000000001.part"], "nobody's");
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_FALSE(fs::exists(trashFolder() / "files" / ids["back.jpg"]));
  EXPECT_TRUE(fs::is_empty(trashFolder() / "tmp"));
  EXPECT_FALSE(fs::exists(trashFolder() / "files" / "00000000000000000000000000000002"));
  ASSERT_NE(find("trash_swept"), nullptr);
  EXPECT_EQ(text(find("trash_swept"), "path"), utf8Of(trashFolder() / "files" / ids["back.jpg"] / "back.jpg"));
  EXPECT_NE(find("trash_temporary_kept"), nullptr);
}

TEST_F(FilesWithoutRows, ATemporaryOfAMoveCutShortGoesWhileItsPhotoIsThere) {
  if (auto why = testing::SecondDrive::whyUnavailable()) GTEST_SKIP() << *why;
  testing::SecondDrive drive(scratch / "drive", 16 << 20);
  const fs::path photo = drive.path() / "DCIM/IMG_7.jpg";
  writeBytes(photo, std::string(300000, 'x'));
  ASSERT_TRUE(
      testing::killAtStep([&] { return openScratchTrash(scratch); }, TrashStep::copyFlushed,
                          [&](TrashStore& store) { (void)store.trashPhoto(utf8Of(photo), std::nullopt, false); }));
  ASSERT_FALSE(fs::is_empty(trashFolder() / "tmp"));
  loseTheIndex();

  auto store = open();
  EXPECT_TRUE(store->listTrash().value().empty());
  EXPECT_TRUE(fs::is_empty(trashFolder() / "tmp"));
  EXPECT_TRUE(fs::is_empty(trashFolder() / "files"));
  EXPECT_EQ(readBytes(photo), std::string(300000, 'x'));
  EXPECT_EQ(text(find("trash_swept"), "reason"), "a temporary copy of a photo still at its place");
}

TEST_F(FilesWithoutRows, ASystemTrashPhotoWithoutItsRowOrItsTrashInfoIsListed) {
  const fs::path photo = scratch / "photos/beach.jpg";
  writeBytes(photo, "sand");
  std::string id;
  fs::path info;
  {
    auto store = open();
    auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, true);
    ASSERT_TRUE(trashed.ok() && trashed.value().systemTrash);
    id = trashed.value().entryId;
    info = pathFromUtf8(store->listTrash().value()[0].infoPath);
  }
  loseTheIndex();
  fs::remove(info);

  auto store = open();
  const auto listed = store->listTrash().value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].entryId, id);
  EXPECT_TRUE(listed[0].systemTrash);
  EXPECT_EQ(listed[0].originalPath, utf8Of(photo));
  auto restored = store->restoreFromTrash(id);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  EXPECT_EQ(readBytes(photo), "sand");
}

// The index does not force its changes to the disk: a power cut may take the row of a move into the system trash
// whose record and .trashinfo were written, while the photo never left. The record finds the .trashinfo, which
// goes: the desktop shows no item for a photo that is at its place.
TEST_F(FilesWithoutRows, AMoveIntoTheSystemTrashThatNeverHappenedLeavesNoTrashInfo) {
  const fs::path photo = scratch / "photos/beach.jpg";
  writeBytes(photo, "sand");
  TrashEntry entry;
  {
    auto store = open();
    ASSERT_TRUE(store->trashPhoto(utf8Of(photo), std::nullopt, true).ok());
    entry = store->listTrash().value().at(0);
  }
  fs::rename(pathFromUtf8(entry.trashPath), photo);
  loseTheIndex();

  auto store = open();
  EXPECT_TRUE(store->listTrash().value().empty());
  EXPECT_TRUE(holds(photo, "sand"));
  EXPECT_FALSE(fs::exists(pathFromUtf8(entry.infoPath))) << "the .trashinfo of a move that never happened";
  EXPECT_FALSE(fs::exists(trashFolder() / "files" / entry.entryId));
}

// Opening a trash of many entries whose index is lost reaches every entry's folder in one go: it must not hold a
// descriptor per entry. A process allowed few descriptors lists every photo again.
TEST_F(FilesWithoutRows, ManyEntriesAreListedAgainWithFewDescriptors) {
  constexpr int kEntries = 300;
  for (int i = 0; i < kEntries; ++i) {
    TrashEntry entry;
    entry.originalPath = utf8Of(scratch / "photos" / ("IMG_" + std::to_string(i) + ".jpg"));
    entry.trashedAt = nowSeconds();
    char id[33];
    std::snprintf(id, sizeof id, "%032x", i + 1);
    writeBytes(trashFolder() / "files" / id / ("IMG_" + std::to_string(i) + ".jpg"), "photo " + std::to_string(i));
    writeBytes(trashFolder() / "files" / id / kEntryRecordName, encodeEntryRecord(entry));
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit few{128, 128};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(2);
    auto opened = openScratchTrash(scratch);
    ::_exit(opened.ok() && opened.value()->listTrash().value().size() == kEntries ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not every entry was listed again";
}

TEST_F(FilesWithoutRows, AFailureNobodyCanBeToldOfIsReported) {
  const fs::path photo = scratch / "photos/a.jpg";
  writeBytes(photo, "a");
  auto store = open();
  auto trashed = store->trashPhoto(utf8Of(photo), std::nullopt, false);
  ASSERT_TRUE(trashed.ok());
  // Someone left a file in the entry's folder: the restore succeeds, the folder cannot go.
  writeBytes(trashFolder() / "files" / trashed.value().entryId / "notes.txt", "mine");
  ASSERT_EQ(store->restoreFromTrash(trashed.value().entryId).value().outcome, RestoreOutcome::restored);
  const EngineEvent* failure = find("trash_failure");
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->level, EventLevel::warn);
  EXPECT_NE(text(failure, "action").find(trashed.value().entryId), std::string::npos) << text(failure, "action");
  EXPECT_EQ(readBytes(trashFolder() / "files" / trashed.value().entryId / "notes.txt"), "mine");
}

}  // namespace
}  // namespace zandel::engine::trash
