/*
 * Small helpers that turn file and index results into engine events, messages or plain yes-or-no
 * answers. The file steps pass their errors to reportFailure() instead of returning them, so a
 * caller goes on without learning of the failure. The comparisons answer no when a file cannot be
 * read, which keeps doubt from counting as a match. Nothing here keeps state between calls.
 */
#include "trash/trash_common.h"

#include "events/engine_events.h"
#include "wire/utf8.h"

namespace zandel::engine::trash {

std::string quoted(const fs::path& path) { return "\"" + utf8Of(path) + "\""; }

bool somethingAt(const fs::path& path) {
  std::error_code ignored;
  // symlink_status does not follow a link, so a link whose target is gone still counts as
  // something. A path that cannot be examined counts as nothing.
  return fs::exists(fs::symlink_status(path, ignored));
}

std::optional<std::string> linkRefusal(const fs::path& path) {
  const auto link = firstLinkIn(path);
  if (!link) return std::nullopt;
  // If b is a link, /a/b itself gives "it is a link", while /a/b/c.jpg gives a message that names
  // /a/b.
  return *link == path ? std::string("it is a link") : quoted(*link) + " on its way is a link";
}

void reportFailure(const std::string& action, const std::string& error, const std::string& entryId) {
  std::vector<EventField> fields{{"action", action}, {"error", error}};
  if (!entryId.empty()) fields.push_back({"entryId", entryId});
  EngineEvents::report("trash_failure", EventLevel::warn, std::move(fields));
}

void reportRecovered(const TrashEntry& entry, const char* step, const char* outcome) {
  EngineEvents::report("trash_step_recovered", EventLevel::info,
                       {{"entryId", entry.entryId},
                        {"originalPath", entry.originalPath},
                        {"step", std::string(step)},
                        {"outcome", std::string(outcome)}});
}

void reportSwept(const fs::path& path, const std::string& why) {
  EngineEvents::report("trash_swept", EventLevel::info, {{"path", utf8Of(path)}, {"reason", why}});
}

void reportKept(const fs::path& path, const std::string& why) {
  EngineEvents::report("trash_file_kept", EventLevel::warn, {{"path", utf8Of(path)}, {"reason", why}});
}

void flushFolder(const fs::path& folder) {
  if (auto error = syncDirectory(folder)) reportFailure("flush " + quoted(folder), describe(error));
}

void removeQuietly(const fs::path& path) {
  std::error_code error = removeFile(path);
  // Only a folder gets this second try, and its result replaces the first error, so a folder that
  // stays is reported with the reason from this step.
  if (error == std::errc::is_a_directory) error = removeEmptyFolder(path);
  if (error && error != std::errc::no_such_file_or_directory) reportFailure("remove " + quoted(path), describe(error));
}

std::vector<FolderItem> itemsOf(const fs::path& folder) {
  std::vector<FolderItem> items;
  if (const std::error_code error = listFolder(folder, items); error && error != std::errc::no_such_file_or_directory) {
    reportFailure("read " + quoted(folder), describe(error));
    // A listing that broke off may already have added items, and a partial list would look
    // complete to the caller.
    items.clear();
  }
  return items;
}

bool sameBytes(const fs::path& first, const fs::path& second) {
  bool same = false;
  return !compareFiles(first, second, same) && same;
}

bool matchesRecord(const fs::path& path, const TrashEntry& entry) {
  const auto stamp = stampOf(path);
  // Size and modification time must both agree. A recorded size of 0 is a valid empty file; only a
  // negative one means unknown.
  return stamp && entry.sizeBytes >= 0 && *stamp == FileStamp{entry.sizeBytes, entry.modifiedNs};
}

bool driveConnected(const TrashEntry& entry) {
  return entry.originalVolume.empty() || isVolumeMounted(pathFromUtf8(entry.originalVolume));
}

bool inSystemTrashPlace(SystemTrash* systemTrash, const TrashEntry& entry) {
  return systemTrash &&
         systemTrash->isOwnPlace(SystemTrashItem{pathFromUtf8(entry.trashPath), pathFromUtf8(entry.infoPath)});
}

fs::path restoreTemporary(const fs::path& original, const std::string& entryId) {
  // For /photos/a.jpg and the id ab12 this is /photos/.ab12.restoring; the long form below is
  // /photos/.a.jpg.ab12.restoring.
  return original.parent_path() / pathFromUtf8("." + entryId + ".restoring");
}

fs::path longRestoreTemporary(const fs::path& original, const std::string& entryId) {
  return original.parent_path() / pathFromUtf8("." + utf8Of(original.filename()) + "." + entryId + ".restoring");
}

bool isPlainEntryId(const std::string& id) {
  // Both separators are refused on every platform, and "." and ".." because they would name the
  // parent folder or the one above it.
  return !id.empty() && id != "." && id != ".." && id.find_first_of("/\\") == std::string::npos && isValidUtf8(id);
}

std::string nameToListUnder(const std::string& recorded, const fs::path& file) {
  const fs::path name = pathFromUtf8(recorded).filename();
  // "/photos/a.jpg" gives "a.jpg"; "/photos/" has an empty last part and falls back to the kept
  // file's name.
  return name.empty() || name == "." || name == ".." ? utf8Of(file.filename()) : utf8Of(name);
}

std::string freshEntryId(TrashIndex& index) {
  for (;;) {
    std::string id = randomHexId();
    auto known = index.contains(id);
    // An index that cannot answer also ends the loop, which could otherwise run forever; the id
    // then rests on its randomness alone.
    if (!known.ok() || !known.value()) return id;
  }
}

}  // namespace zandel::engine::trash
