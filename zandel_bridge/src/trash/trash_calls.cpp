#include "trash/trash_calls.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "engine_paths.h"
#include "store/photo_store.h"
#include "trash/trash_store.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

namespace zandel::engine {
namespace {

// The store of the current data folder, opened at first use and again when
// the folder changes; shared so a call in flight keeps its store.
std::shared_ptr<trash::TrashStore> dataFolderTrash() {
  static std::mutex mutex;
  static std::shared_ptr<trash::TrashStore> store;
  const std::filesystem::path folder = engineDataDir();
  std::lock_guard lock(mutex);
  if (!store || store->folder() != folder / "trash") {
    auto opened = trash::TrashStore::open(folder, trash::TrashStore::platformSystemTrash());
    // Ordinary failures (a data folder without rights, a missing file) are
    // declared with their message, never reported as an engine crash.
    if (!opened.ok()) throw DeclaredError(opened.error());
    store = std::move(opened).value();
  }
  return store;
}

EngineWireReader readerOf(std::span<const std::uint8_t> arguments) {
  return EngineWireReader(arguments.data(), arguments.size());
}

Bytes bytesOf(const EngineWireWriter& writer) { return writer.bytes(); }

TrashEntryDto toDto(const trash::TrashEntry& entry) {
  return TrashEntryDto{entry.entryId,   entry.originalPath,  entry.trashPath,
                       entry.trashedAt, entry.thumbnailPath, entry.systemTrash};
}

std::optional<PhotoStore::ScannedVersion> scannedVersion(const std::string& path) {
  try {
    return PhotoStore::shared()->scannedVersion(path);
  } catch (...) {
    return std::nullopt;  // the caller's own facts still have to match
  }
}

// The file at `path` as the scan saw it, read from a call's two optional
// arguments: its modification time (decimal nanoseconds of the file clock)
// and its size. What the caller leaves out, and the content hash, come from
// the scan's own record of the path, when that record is of the version the
// caller names.
trash::ScannedFile scannedFileOf(const std::string& path, EngineWireReader& reader) {
  const std::optional<std::string> modifiedText = reader.readOptionalString();
  trash::ScannedFile scanned;
  scanned.sizeBytes = reader.readOptionalI64();
  if (modifiedText) {
    try {
      std::size_t used = 0;
      scanned.modifiedNs = std::stoll(*modifiedText, &used);
      if (used != modifiedText->size()) throw std::invalid_argument("trailing text");
    } catch (const std::exception&) {
      throw DeclaredError("cannot change \"" + path + "\": its modification time is not a number");
    }
  }
  const auto known = scannedVersion(path);
  if (!known) return scanned;
  const bool sameVersion = (!scanned.sizeBytes || *scanned.sizeBytes == known->sizeBytes) &&
                           (!scanned.modifiedNs || *scanned.modifiedNs == known->modifiedNs);
  // A record of another version says nothing about the one the caller saw.
  if (!sameVersion) return scanned;
  scanned.sizeBytes = known->sizeBytes;
  scanned.modifiedNs = known->modifiedNs;
  scanned.contentHash = known->contentHash;
  return scanned;
}

std::optional<std::string> storedThumbnail(const std::string& path) {
  try {
    return PhotoStore::shared()->thumbnailForPath(path);
  } catch (...) {
    return std::nullopt;  // a photo without a thumbnail is trashed all the same
  }
}

}  // namespace

Bytes listTrashCall(std::span<const std::uint8_t>, CallContext&) {
  auto listed = dataFolderTrash()->listTrash();
  if (!listed.ok()) throw DeclaredError(listed.error());
  std::vector<TrashEntryDto> entries;
  entries.reserve(listed.value().size());
  for (const trash::TrashEntry& entry : listed.value()) entries.push_back(toDto(entry));
  EngineWireWriter writer;
  writer.writeTrashEntryList(entries);
  return bytesOf(writer);
}

Bytes permanentlyDeleteOffDrivePhotoCall(std::span<const std::uint8_t> arguments, CallContext&) {
  EngineWireReader reader = readerOf(arguments);
  const std::string path = reader.readString();
  const trash::ScannedFile scanned = scannedFileOf(path, reader);
  auto deleted = dataFolderTrash()->permanentlyDeleteOffDrivePhoto(path, scanned);
  if (!deleted.ok()) throw DeclaredError(deleted.error());
  return {};
}

Bytes removeTrashEntriesCall(std::span<const std::uint8_t> arguments, CallContext&) {
  EngineWireReader reader = readerOf(arguments);
  auto removed = dataFolderTrash()->removeTrashEntries(reader.readStringList());
  if (!removed.ok()) throw DeclaredError(removed.error());
  return {};
}

Bytes restoreFromTrashCall(std::span<const std::uint8_t> arguments, CallContext&) {
  EngineWireReader reader = readerOf(arguments);
  auto restored = dataFolderTrash()->restoreFromTrash(reader.readString());
  if (!restored.ok()) throw DeclaredError(restored.error());
  EngineWireWriter writer;
  writer.writeTrashRestoreOutcome(static_cast<TrashRestoreOutcome>(restored.value().outcome));
  return bytesOf(writer);
}

Bytes systemTrashAvailableCall(std::span<const std::uint8_t> arguments, CallContext&) {
  // Called on the UI thread for every photo of a commit: any problem is a plain "no".
  bool available = false;
  try {
    EngineWireReader reader = readerOf(arguments);
    available = dataFolderTrash()->systemTrashAvailable(reader.readString());
  } catch (...) {
    available = false;
  }
  EngineWireWriter writer;
  writer.writeBool(available);
  return bytesOf(writer);
}

Bytes trashPhotoCall(std::span<const std::uint8_t> arguments, CallContext&) {
  EngineWireReader reader = readerOf(arguments);
  const std::string path = reader.readString();
  const trash::ScannedFile scanned = scannedFileOf(path, reader);
  const bool preferSystemTrash = reader.readBool();
  // Keep the thumbnail the scan made, so the trash list can show the photo while it is away.
  auto trashed = dataFolderTrash()->trashPhoto(path, storedThumbnail(path), preferSystemTrash, scanned);
  if (!trashed.ok()) throw DeclaredError(trashed.error());
  EngineWireWriter writer;
  writer.writeTrashedPhoto(
      TrashedPhotoDto{trashed.value().entryId, trashed.value().systemTrash, trashed.value().warning});
  return bytesOf(writer);
}

}  // namespace zandel::engine
