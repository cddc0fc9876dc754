// The small record kept in every entry's folder of the trash (files/<id>/):
// what a restore needs of the entry, so a trash whose index is lost, damaged
// or older than its files can still list and restore every photo. For a
// photo in the application's trash it lies beside the copy; for one in the
// system trash the folder holds only the record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "trash/trash_entry.h"

namespace zandel::engine::trash {

// Its file name, and the name of the record being replaced. A photo of either
// name is stored under another (storedNameFor).
inline constexpr const char* kEntryRecordName = ".zandel-entry";
inline constexpr const char* kEntryRecordUpdateName = ".zandel-entry.new";

// The name a copy of `photoName` takes in its entry's folder.
std::string storedNameFor(const std::string& photoName);

// Whether `name` is one of the record's own file names.
bool isRecordName(const std::filesystem::path& name);

// The record's text: the entry's original place and volume, when and how it
// was trashed, the photo's size and time, and where the system trash keeps
// it. State, thumbnail and restore target are the index's business.
std::string encodeEntryRecord(const TrashEntry& entry);

// The entry a record describes (id and state left to the caller); nothing
// when the text is not a record.
std::optional<TrashEntry> decodeEntryRecord(std::string_view text);

}  // namespace zandel::engine::trash
