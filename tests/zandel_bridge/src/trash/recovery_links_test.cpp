// What opening the trash does on its own (finishing or undoing an interrupted
// step, dropping rows whose photos are gone, writing missing records) when the
// folder that holds an entry's files was swapped for a link: it follows
// nothing, changes nothing outside the trash, leaves the entry listed and
// reports the link.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>
#include <unistd.h>

#include "events/engine_events.h"
#include "photo_files.h"
#include "scratch_folder.h"
#include "scratch_trash.h"
#include "trash/entry_record.h"
#include "trash/trash_index.h"
#include "trash/trash_store.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

// What the folder the link leads to holds: nothing, or files named like the entry's own.
enum class Outside { empty, namesOfTheEntry };

struct LinkCase {
  const char* name;
  bool systemTrash;
  EntryState state;  // the row's state when the store opens
  Outside outside;
};

void PrintTo(const LinkCase& param, std::ostream* out) { *out << param.name; }

// Every file below `folder` with its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    found[it->path().lexically_relative(folder).string()] = it->is_regular_file() ? readBytes(it->path()) : "<folder>";
  }
  return found;
}

class EntryBehindALink : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    EngineEvents::resetForTesting();
    EngineEvents::setSink([this](const EngineEvent& event) { events.push_back(event); });
  }
  void TearDown() override { EngineEvents::resetForTesting(); }

  Fallible<std::unique_ptr<TrashStore>> open() { return openScratchTrash(scratch); }
  fs::path dataHome() const { return scratchDataHome(scratch); }
  fs::path photo() const { return scratch / "photos/p.jpg"; }
  fs::path outside() const { return scratch / "outside"; }

  const EngineEvent* find(const std::string& name, const std::string& entryId) const {
    for (const EngineEvent& event : events) {
      if (event.name != name) continue;
      for (const EventField& field : event.fields) {
        if (field.key == "entryId" && std::get<std::string>(field.value) == entryId) return &event;
      }
    }
    return nullptr;
  }

  ScratchFolder scratch;
  std::vector<EngineEvent> events;
};

TEST_P(EntryBehindALink, StaysListedAndNothingOutsideIsTouched) {
  const LinkCase& param = GetParam();
  writeBytes(photo(), "the photo");
  TrashEntry entry;
  {
    auto store = std::move(open().value());
    auto trashed = store->trashPhoto(utf8Of(photo()), std::nullopt, param.systemTrash);
    ASSERT_TRUE(trashed.ok()) << trashed.error();
    ASSERT_EQ(trashed.value().systemTrash, param.systemTrash);
    entry = store->listTrash().value().at(0);
  }
  const fs::path copy = pathFromUtf8(entry.trashPath);
  {
    auto index = std::move(TrashIndex::open(scratch / "data/trash/index.sqlite").value().index);
    if (param.state == EntryState::restoring) {
      ASSERT_TRUE(index->markRestoring(entry.entryId, utf8Of(photo())).ok());
    } else {
      ASSERT_TRUE(index->setState(entry.entryId, param.state).ok());
    }
  }
  // The folder that holds the copy (the entry's own, or the system trash's) goes elsewhere; a link takes its place.
  const fs::path holder = copy.parent_path();
  fs::rename(holder, scratch / "moved");
  fs::create_directories(outside());
  if (param.outside == Outside::namesOfTheEntry) {
    writeBytes(outside() / copy.filename(), "not the photo");
    writeBytes(outside() / kEntryRecordUpdateName, "someone's file");
  }
  fs::create_directory_symlink(outside(), holder);
  const auto outsideBefore = contentsOf(outside());

  auto reopened = open();
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  TrashStore& store = *reopened.value();

  EXPECT_EQ(contentsOf(outside()), outsideBefore) << "nothing outside the trash changed";
  EXPECT_TRUE(holds(scratch / "moved" / copy.filename(), "the photo"));
  const auto listed = store.listTrash().value();
  if (param.systemTrash && param.state == EntryState::purging) {
    // Forgetting a system-trash photo the person purged touches none of its files: it finishes.
    EXPECT_TRUE(listed.empty());
    return;
  }
  ASSERT_EQ(listed.size(), 1u) << "the entry stays listed";
  EXPECT_EQ(listed[0].entryId, entry.entryId);
  EXPECT_NE(find("trash_link_refused", entry.entryId), nullptr) << "the link is reported";

  // Once the folder is back, the photo comes back.
  fs::remove(holder);
  fs::rename(scratch / "moved", holder);
  auto restored = store.restoreFromTrash(entry.entryId);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value().outcome, RestoreOutcome::restored);
  EXPECT_TRUE(holds(photo(), "the photo"));
}

std::vector<LinkCase> linkCases() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> made;
    for (const char* trash : {"App", "System"}) {
      for (const char* state : {"Pending", "Stored", "Purging", "Restoring"}) {
        for (const char* outside : {"ToAnEmptyFolder", "ToNamesOfTheEntry"}) {
          made.push_back(std::string(trash) + state + outside);
        }
      }
    }
    return made;
  }();
  std::vector<LinkCase> cases;
  std::size_t at = 0;
  for (bool system : {false, true}) {
    for (EntryState state : {EntryState::pending, EntryState::stored, EntryState::purging, EntryState::restoring}) {
      for (Outside outside : {Outside::empty, Outside::namesOfTheEntry}) {
        cases.push_back(LinkCase{names[at++].c_str(), system, state, outside});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryBehindALink, ::testing::ValuesIn(linkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A move into the system trash that never happened leaves a record there to drop; when the trash's record
// folder was swapped for a link, the record it leads to is someone else's and stays.
TEST(SystemTrashRecordBehindALink, IsNeitherReadNorRemovedThroughIt) {
  ScratchFolder scratch;
  const fs::path dataHome = scratchDataHome(scratch);
  const fs::path photo = scratch / "photos/p.jpg";
  const fs::path outside = scratch / "outside";
  auto open = [&] { return openScratchTrash(scratch); };
  writeBytes(photo, "the photo");
  TrashEntry entry;
  {
    auto store = std::move(open().value());
    ASSERT_TRUE(store->trashPhoto(utf8Of(photo), std::nullopt, true).ok());
    entry = store->listTrash().value().at(0);
  }
  // As if the move had stopped before the photo left its place.
  fs::rename(pathFromUtf8(entry.trashPath), photo);
  ASSERT_TRUE(TrashIndex::open(scratch / "data/trash/index.sqlite")
                  .value()
                  .index->setState(entry.entryId, EntryState::pending)
                  .ok());
  const fs::path infoFolder = pathFromUtf8(entry.infoPath).parent_path();
  fs::rename(infoFolder, scratch / "moved-info");
  writeBytes(outside / pathFromUtf8(entry.infoPath).filename(), "someone's file");
  fs::create_directory_symlink(outside, infoFolder);
  std::vector<EngineEvent> events;
  EngineEvents::resetForTesting();
  EngineEvents::setSink([&events](const EngineEvent& event) { events.push_back(event); });

  auto reopened = open();
  EngineEvents::resetForTesting();
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_TRUE(reopened.value()->listTrash().value().empty()) << "the photo never left its place";
  EXPECT_TRUE(holds(photo, "the photo"));
  EXPECT_TRUE(holds(outside / pathFromUtf8(entry.infoPath).filename(), "someone's file"));
  bool reported = false;
  for (const EngineEvent& event : events) {
    for (const EventField& field : event.fields) {
      reported = reported || (event.name == "trash_failure" && field.key == "action" &&
                              std::get<std::string>(field.value).find(entry.infoPath) != std::string::npos);
    }
  }
  EXPECT_TRUE(reported) << "the record left behind is reported";
}

// The index swapped for a link to a file outside the trash is never opened through it (the database would be
// written there): the link is kept aside like a damaged index, and every photo is listed again from its record.
TEST(IndexSwappedForALink, IsKeptAsideAndNothingIsWrittenThroughIt) {
  for (const bool toADatabase : {false, true}) {
    SCOPED_TRACE(toADatabase ? "a link to a database" : "a link to an empty file");
    ScratchFolder scratch;
    const fs::path index = scratch / "data/trash/index.sqlite";
    const fs::path outside = scratch / "outside/file";
    auto open = [&] { return openScratchTrash(scratch); };
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeBytes(scratch / "photos" / name, name);
    {
      auto store = std::move(open().value());
      ASSERT_TRUE(store->trashPhoto(utf8Of(scratch / "photos/a.jpg"), std::nullopt, false).ok());
      ASSERT_TRUE(store->trashPhoto(utf8Of(scratch / "photos/b.jpg"), std::nullopt, true).ok());
    }
    if (toADatabase) {
      writeBytes(outside, readBytes(index));
    } else {
      writeBytes(outside, "");
    }
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(index.string() + suffix);
    fs::create_symlink(outside, index);
    const std::string before = readBytes(outside);
    std::vector<EngineEvent> events;
    EngineEvents::resetForTesting();
    EngineEvents::setSink([&events](const EngineEvent& event) { events.push_back(event); });
    {
      auto reopened = open();
      ASSERT_TRUE(reopened.ok()) << reopened.error();
      ASSERT_TRUE(reopened.value()->trashPhoto(utf8Of(scratch / "photos/c.jpg"), std::nullopt, false).ok());
      EXPECT_EQ(reopened.value()->listTrash().value().size(), 3u);
    }
    EngineEvents::resetForTesting();
    EXPECT_TRUE(readBytes(outside) == before) << "nothing was written through the link";
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.parent_path()), fs::directory_iterator()), 1)
        << "no log or shared-memory file beside it either";
    EXPECT_TRUE(fs::is_symlink(index.string() + ".bad"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(index)));
    const bool keptAside = std::any_of(events.begin(), events.end(),
                                       [](const EngineEvent& event) { return event.name == "trash_index_kept_aside"; });
    EXPECT_TRUE(keptAside);
  }
}

// With the index lost, opening sweeps and adopts what it finds in its own folders: an entry folder, a record
// or a temporary that is a link is never followed, and what it leads to stays as it was.
TEST(LinksInTheTrashsOwnFolders, AreNeverFollowedBySweepOrAdoption) {
  ScratchFolder scratch;
  const fs::path trash = scratch / "data/trash";
  const fs::path outside = scratch / "outside";
  const std::string recordText = "zandel trash entry 1\noriginal=" + utf8Of(scratch / "photos/elsewhere.jpg") +
                                 "\nvolume=\ntrashed_at=1\nsize=-1\nmodified_ns=0\nsystem_trash=0\ntrash_path=\n"
                                 "info_path=\n";
  writeBytes(outside / "entry/p.jpg", "a photo outside");
  writeBytes(outside / "entry" / kEntryRecordName, recordText);
  writeBytes(outside / "record", recordText);
  writeBytes(outside / "photo.jpg", "another photo outside");
  const std::string linkedEntry = "11111111111111111111111111111111";
  const std::string withLinkedRecord = "22222222222222222222222222222222";
  fs::create_directories(trash / "files");
  fs::create_directories(trash / "tmp");
  fs::create_directory_symlink(outside / "entry", trash / "files" / linkedEntry);
  writeBytes(trash / "files" / withLinkedRecord / "q.jpg", "the trash copy");
  fs::create_symlink(outside / "record", trash / "files" / withLinkedRecord / kEntryRecordName);
  fs::create_symlink(outside / "photo.jpg", trash / "tmp" / (linkedEntry + ".part"));
  const auto outsideBefore = contentsOf(outside);
  std::vector<EngineEvent> events;
  EngineEvents::resetForTesting();
  EngineEvents::setSink([&events](const EngineEvent& event) { events.push_back(event); });

  auto opened = TrashStore::open(scratch / "data", nullptr);
  EngineEvents::resetForTesting();
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(contentsOf(outside), outsideBefore);
  const auto listed = opened.value()->listTrash().value();
  ASSERT_EQ(listed.size(), 1u) << "only the copy that lies in the trash";
  EXPECT_EQ(listed[0].entryId, withLinkedRecord);
  EXPECT_EQ(listed[0].originalPath, "q.jpg") << "a record behind a link is not read: only the name is known";
  EXPECT_TRUE(fs::is_symlink(trash / "files" / linkedEntry));
  EXPECT_TRUE(fs::is_symlink(trash / "tmp" / (linkedEntry + ".part")));
  std::vector<std::string> kept;
  std::vector<std::string> failed;
  for (const EngineEvent& event : events) {
    for (const EventField& field : event.fields) {
      if (event.name == "trash_file_kept" && field.key == "path") kept.push_back(std::get<std::string>(field.value));
      if (event.name == "trash_failure" && field.key == "action") failed.push_back(std::get<std::string>(field.value));
    }
  }
  EXPECT_EQ(std::count(kept.begin(), kept.end(), utf8Of(trash / "files" / linkedEntry)), 1);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), utf8Of(trash / "tmp" / (linkedEntry + ".part"))), 1);
  EXPECT_EQ(failed, std::vector<std::string>{"read the record \"" +
                                             utf8Of(trash / "files" / withLinkedRecord / kEntryRecordName) + "\""});
  opened.value().reset();

  // The trash's folder of copies swapped for a link: the trash does not open through it.
  fs::rename(trash / "files", scratch / "files-moved");
  fs::create_directory_symlink(outside, trash / "files");
  auto refused = TrashStore::open(scratch / "data", nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("is a link"), std::string::npos) << refused.error();
  EXPECT_EQ(contentsOf(outside), outsideBefore);
}

}  // namespace
}  // namespace zandel::engine::trash
