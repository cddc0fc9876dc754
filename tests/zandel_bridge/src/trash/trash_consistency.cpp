/*
 * Compares what a trash lists with what lies on disk, so that a test can judge it after a crash
 * and a reopening. One check counts photos by their bytes, first in the photos folder and then at
 * the copies the store lists. The other goes from the listed entries to their files, then back
 * from the files to the entries. Both rest on listTrash, stop at the first disagreement with a
 * message naming it, and write nothing themselves.
 */
#include "trash_consistency.h"

#include <set>

#include "photo_files.h"
#include "trash/entry_record.h"
#include "trash/file_ops.h"

namespace zandel::engine::trash::testing {

namespace fs = std::filesystem;

::testing::AssertionResult everyPhotoOnce(TrashStore& store, const TrashWorld& world,
                                          const std::map<std::string, std::string>& contents, bool mayBeGone) {
  // The flag becomes a set for the other overload: true excuses all names in `contents`, false
  // leaves the set empty and excuses none.
  std::set<std::string> names;
  if (mayBeGone) {
    for (const auto& [bytes, name] : contents) names.insert(name);
  }
  return everyPhotoOnce(store, world, contents, names);
}

::testing::AssertionResult everyPhotoOnce(TrashStore& store, const TrashWorld& world,
                                          const std::map<std::string, std::string>& contents,
                                          const std::set<std::string>& mayBeGone) {
  // Counts places by photo name, and the bytes are what tell photos apart, so a test must give
  // each photo different contents.
  std::map<std::string, int> seen;
  std::error_code error;
  for (fs::recursive_directory_iterator it(world.photos, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    // The match is by content, not by file name, so a photo restored as "beach (2).jpg" still
    // counts, while a half-written copy matches nothing and fails the check.
    auto found = contents.find(readBytes(it->path()));
    if (found == contents.end()) {
      return ::testing::AssertionFailure() << it->path() << " holds no photo (a temporary or a damaged copy)";
    }
    ++seen[found->second];
  }
  auto listed = store.listTrash();
  if (!listed.ok()) return ::testing::AssertionFailure() << listed.error();
  for (const TrashEntry& entry : listed.value()) {
    auto found = contents.find(readBytes(pathFromUtf8(entry.trashPath)));
    if (found == contents.end()) {
      return ::testing::AssertionFailure()
             << "entry " << entry.entryId << " of " << entry.originalPath << " has no photo at " << entry.trashPath;
    }
    ++seen[found->second];
  }
  for (const auto& [bytes, name] : contents) {
    // A name never met is created here with 0, which is how a lost photo shows.
    const int count = seen[name];
    // Checked before `mayBeGone`, since a purged photo may be absent but never doubled: one file
    // left in its folder plus one listed entry gives 2 and fails.
    if (count > 1) return ::testing::AssertionFailure() << name << " is there " << count << " times";
    if (count == 0 && mayBeGone.count(name) == 0) return ::testing::AssertionFailure() << name << " is lost";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult indexAgreesWithFiles(TrashStore& store, const TrashWorld& world) {
  auto listed = store.listTrash();
  if (!listed.ok()) return ::testing::AssertionFailure() << listed.error();
  std::set<std::string> appEntries;
  std::set<std::string> systemEntries;
  // Compared below with paths built from `world.homeTrash`, and path equality goes by spelling, so
  // both must write the folder the same way.
  std::set<fs::path> systemFiles;
  for (const TrashEntry& entry : listed.value()) {
    if (!isPlainFile(pathFromUtf8(entry.trashPath))) {
      return ::testing::AssertionFailure() << "entry " << entry.entryId << " lists the missing " << entry.trashPath;
    }
    if (entry.systemTrash) {
      systemEntries.insert(entry.entryId);
      systemFiles.insert(pathFromUtf8(entry.trashPath));
      if (!isPlainFile(pathFromUtf8(entry.infoPath))) {
        return ::testing::AssertionFailure() << "entry " << entry.entryId << " lost its record " << entry.infoPath;
      }
    } else {
      appEntries.insert(entry.entryId);
    }
  }
  std::error_code error;
  for (fs::directory_iterator it(world.trash / "files", error), end; !error && it != end; it.increment(error)) {
    const std::string id = it->path().filename().string();
    if (appEntries.count(id) == 0 && systemEntries.count(id) == 0) {
      return ::testing::AssertionFailure() << "the trash keeps " << it->path() << " without a row";
    }
    // Every entry's folder holds its record, and only that for a photo in the system trash.
    std::size_t files = 0;
    for (fs::directory_iterator inner(it->path(), error), end2; !error && inner != end2; inner.increment(error))
      ++files;
    // An entry in the application's trash needs exactly 2 files, the record and the photo's copy;
    // a stray third fails as much as a missing one.
    if (!fs::exists(it->path() / kEntryRecordName) || files != (systemEntries.count(id) != 0 ? 1u : 2u)) {
      return ::testing::AssertionFailure() << it->path() << " holds " << files << " files, its record "
                                           << (fs::exists(it->path() / kEntryRecordName) ? "among them" : "missing");
    }
  }
  // The loop above sees only folders that exist, so a system-trash entry whose whole folder has
  // vanished is caught here.
  for (const std::string& id : systemEntries) {
    if (!fs::exists(world.trash / "files" / id / kEntryRecordName)) {
      return ::testing::AssertionFailure() << "the system-trash entry " << id << " has no record";
    }
  }
  // This overload throws when the folder is missing, so "tmp" must exist by now.
  if (!fs::is_empty(world.trash / "tmp")) return ::testing::AssertionFailure() << "a temporary copy is left";
  if (world.homeTrash.empty() || !fs::exists(world.homeTrash)) return ::testing::AssertionSuccess();
  for (fs::directory_iterator it(world.homeTrash / "files", error), end; !error && it != end; it.increment(error)) {
    if (systemFiles.count(it->path()) == 0) {
      return ::testing::AssertionFailure() << "the system trash holds " << it->path() << " without a row";
    }
  }
  for (fs::directory_iterator it(world.homeTrash / "info", error), end; !error && it != end; it.increment(error)) {
    // stem() drops only the last extension: "beach.jpg.trashinfo" leads to "files/beach.jpg".
    const fs::path file = world.homeTrash / "files" / it->path().stem();
    // symlink_status looks at the link itself, so a trashed link whose target is gone still counts
    // as present.
    if (!fs::exists(fs::symlink_status(file, error))) {
      return ::testing::AssertionFailure() << "the system trash keeps the orphan record " << it->path();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zandel::engine::trash::testing
