/*
 * Serializes values and records into one contiguous byte buffer. Each write ends in writeRaw,
 * which asks reserve for room, copies the bytes and then advances size_. The buffer comes either
 * from the allocator or from owned_, and data_ points at whichever is in use. Records go out as
 * bare fields with no names or padding, so the order of the calls is the format, and a reader must
 * take the fields in the same order. Lists are preceded by an i32 count, optionals by a presence
 * byte.
 */
#include "wire/engine_wire_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

// writeI32, writeI64 and writeF64 copy a value's memory unchanged, so the host's byte order
// becomes the wire's: an i32 of 258 goes out as 02 01 00 00.
static_assert(std::endian::native == std::endian::little, "the wire format is little-endian; add byte swapping");

namespace zandel {

EngineWireWriter::EngineWireWriter() = default;

EngineWireWriter::EngineWireWriter(Allocator allocator) : allocator_(allocator) {
  // Allocating up front means the first grow call is given a real buffer rather than null.
  data_ = allocator.allocate(kInitialCapacity);
  if (!data_) throw std::bad_alloc();
  capacity_ = kInitialCapacity;
}

// Makes room for `extra` more bytes and returns where they go, without advancing size_; the caller
// does that after copying. With 8 bytes used of 8, asking for 4 needs 12 and grows to 16. An owned
// buffer starts at capacity 0, so its first write gets exactly the size needed.
std::uint8_t* EngineWireWriter::reserve(std::size_t extra) {
  const std::size_t needed = static_cast<std::size_t>(size_) + extra;
  // Sizes and capacities are kept as i32, so this limit is what lets the casts below and in
  // writeRaw keep their value.
  if (needed > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("engine wire buffer exceeds 2 GiB");
  }
  if (needed > static_cast<std::size_t>(capacity_)) {
    const auto grown = static_cast<std::int32_t>(std::max<std::size_t>(
        needed,
        std::min<std::size_t>(static_cast<std::size_t>(capacity_) * 2, std::numeric_limits<std::int32_t>::max())));
    if (allocator_) {
      // The result goes into a local first: when grow returns null, data_ and capacity_ still
      // describe the old buffer as the exception leaves.
      std::uint8_t* moved = allocator_->grow(data_, capacity_, grown);
      if (!moved) throw std::bad_alloc();
      data_ = moved;
    } else {
      owned_.resize(static_cast<std::size_t>(grown));
      // resize may move the vector's storage, so data_ has to be fetched again.
      data_ = owned_.data();
    }
    capacity_ = grown;
  }
  return data_ + size_;
}

void EngineWireWriter::writeRaw(const void* bytes, std::size_t count) {
  std::uint8_t* at = reserve(count);
  // An empty vector or string view may have a null data pointer, which memcpy must not be given
  // even for zero bytes.
  if (count > 0) std::memcpy(at, bytes, count);
  size_ += static_cast<std::int32_t>(count);
}

// Rejects a count that would turn negative as an i32, before any of the elements is written.
void EngineWireWriter::writeCount(std::size_t count) {
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("engine wire count exceeds the i32 range");
  }
  writeI32(static_cast<std::int32_t>(count));
}

// Ownership passes on only in allocator mode. A writer with its own buffer returns null and drops
// its contents, so take bytes() before calling this.
std::uint8_t* EngineWireWriter::release() {
  std::uint8_t* out = data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  owned_.clear();
  return allocator_ ? out : nullptr;
}

void EngineWireWriter::writeU8(std::uint8_t value) { writeRaw(&value, 1); }
void EngineWireWriter::writeI32(std::int32_t value) { writeRaw(&value, sizeof value); }
void EngineWireWriter::writeI64(std::int64_t value) { writeRaw(&value, sizeof value); }
void EngineWireWriter::writeF64(double value) { writeRaw(&value, sizeof value); }

void EngineWireWriter::writeBytes(const std::uint8_t* bytes, std::size_t count) {
  writeCount(count);
  writeRaw(bytes, count);
}

// No terminator is written: "abc" becomes 03 00 00 00 61 62 63, and the length counts bytes, not
// characters.
void EngineWireWriter::writeString(std::string_view text) {
  writeCount(text.size());
  writeRaw(text.data(), text.size());
}

// Absent and empty stay distinct: an absent text is the single byte 0, an empty one is the byte 1
// followed by a zero count of four bytes.
void EngineWireWriter::writeOptionalString(const std::optional<std::string>& text) {
  writeBool(text.has_value());
  if (text) writeString(*text);
}

void EngineWireWriter::writeOptionalI64(std::optional<std::int64_t> value) {
  writeBool(value.has_value());
  if (value) writeI64(*value);
}

void EngineWireWriter::writeOptionalF64(std::optional<double> value) {
  writeBool(value.has_value());
  if (value) writeF64(*value);
}

void EngineWireWriter::writeI64List(const std::vector<std::int64_t>& values) {
  writeCount(values.size());
  for (auto v : values) writeI64(v);
}

void EngineWireWriter::writeStringList(const std::vector<std::string>& texts) {
  writeCount(texts.size());
  for (const auto& t : texts) writeString(t);
}

void EngineWireWriter::writeScanRoot(const ScanRootDto& root) {
  writeString(root.path);
  writeBool(root.lowerPriority);
}

void EngineWireWriter::writeScanRootList(const std::vector<ScanRootDto>& roots) {
  writeCount(roots.size());
  for (const auto& r : roots) writeScanRoot(r);
}

// The record has a fixed length of 79 bytes: five doubles (40), two flags, seven file type flags,
// three i64 counts (24), a flag, the i32 preference and a last flag.
void EngineWireWriter::writeScanOptions(const ScanOptionsDto& o) {
  writeF64(o.blurVarianceThreshold);
  writeF64(o.tightVisualThreshold);
  writeF64(o.looseVisualThreshold);
  writeF64(o.moderateVisualThreshold);
  writeF64(o.nearDuplicateVisualThreshold);
  writeBool(o.includeSubfolders);
  writeBool(o.compareAcrossFolders);
  // The set travels as one byte per type in kFileTypes order, not as its bit mask. A set of jpeg
  // and heic gives 1 0 1 0 0 0 0, so adding or reordering types there changes the layout of this
  // record.
  for (FileType type : kFileTypes) writeBool(o.fileTypes.contains(type));
  writeI64(o.keepCountSmall);
  writeI64(o.keepCountMedium);
  writeI64(o.keepCountLarge);
  writeBool(o.showPreviouslyKeptPhotos);
  writeRawJpgPreference(o.rawJpgPreference);
  writeBool(o.forceHydrateCloudFiles);
}

void EngineWireWriter::writeRawJpgPreference(RawJpgPreferenceDto preference) {
  writeI32(static_cast<std::int32_t>(preference));
}

void EngineWireWriter::writePhoto(const PhotoDto& p) {
  writeI64(p.id);
  writeString(p.path);
  writeI64(p.sizeBytes);
  writeF64(p.blurVariance);
  writeBool(p.unusable);
  writeBool(p.isScreenshot);
  writeF64(p.secondaryScore);
  writeBool(p.suggestedKeep);
  writeOptionalI64(p.takenAt);
  writeOptionalString(p.thumbnailPath);
  writeOptionalString(p.decision);
}

// The count must go out even for a null list, because a reader expects it; null and empty
// therefore look the same to the receiver.
void EngineWireWriter::writePhotoList(const WireList<PhotoDto>& photos) {
  writeCount(photos ? photos->size() : 0);
  if (photos) {
    for (const auto& p : *photos) writePhoto(p);
  }
}

void EngineWireWriter::writeGroup(const GroupDto& g) {
  writeI64(g.id);
  writeString(g.kind);
  writeBool(g.isBurst);
  writePhotoList(g.photos);
  // Takes one byte when absent and nine when present, so a group's length is known only by reading
  // it through.
  writeOptionalF64(g.similarity);
}

void EngineWireWriter::writeGroupList(const WireList<GroupDto>& groups) {
  writeCount(groups ? groups->size() : 0);
  if (groups) {
    for (const auto& g : *groups) writeGroup(g);
  }
}

void EngineWireWriter::writeDecodeErrorDetail(const DecodeErrorDetailDto& detail) {
  writeString(detail.path);
  writeString(detail.message);
}

void EngineWireWriter::writeDecodeErrorDetailList(const WireList<DecodeErrorDetailDto>& details) {
  writeCount(details ? details->size() : 0);
  if (details) {
    for (const auto& d : *details) writeDecodeErrorDetail(d);
  }
}

void EngineWireWriter::writeScanSummary(const ScanSummaryDto& s) {
  writeI64(s.totalPhotos);
  writeGroupList(s.groups);
  writePhotoList(s.screenshots);
  writePhotoList(s.unusable);
  writePhotoList(s.ungrouped);
  // Sent as its own number, not derived from the length of decodeErrorDetails written next.
  writeI64(s.decodeErrors);
  writeDecodeErrorDetailList(s.decodeErrorDetails);
  writeI64(s.heicCodecMissing);
  writeI64(s.rawSkipped);
  writeI64(s.previouslyKeptExcluded);
  writeI64(s.dehydratedSkipped);
  writeI64(s.dehydratedSkippedBytes);
  writeF64(s.elapsedSeconds);
}

void EngineWireWriter::writeScanEvent(const ScanEventDto& event) {
  if (event.isProgress()) {
    const auto& p = event.asProgress();
    // The tag is a full i32, not a byte, and has to precede the fields because it tells the reader
    // which ones follow.
    writeI32(0);
    writeString(p.phase);
    writeI64(p.current);
    writeI64(p.total);
  } else {
    // Covers whatever is not progress: a third kind of event would land here and make asDone
    // throw, so it needs its own branch and tag.
    writeI32(1);
    writeScanSummary(event.asDone().summary);
  }
}

// Three of the four lists have the same element type, so swapping two of them would still decode
// but put photos under the wrong heading.
void EngineWireWriter::writeRegroupResult(const RegroupResultDto& r) {
  writeGroupList(r.groups);
  writePhotoList(r.screenshots);
  writePhotoList(r.unusable);
  writePhotoList(r.ungrouped);
}

void EngineWireWriter::writeTrashEntry(const TrashEntryDto& e) {
  writeString(e.entryId);
  writeString(e.originalPath);
  writeString(e.trashPath);
  writeI64(e.trashedAt);
  writeOptionalString(e.thumbnailPath);
  writeBool(e.systemTrash);
}

void EngineWireWriter::writeTrashEntryList(const std::vector<TrashEntryDto>& entries) {
  writeCount(entries.size());
  for (const auto& e : entries) writeTrashEntry(e);
}

void EngineWireWriter::writeTrashedPhoto(const TrashedPhotoDto& t) {
  writeString(t.entryId);
  writeBool(t.systemTrash);
  writeOptionalString(t.warning);
}

// The enumerator's numeric value is what travels, so renumbering the enum changes the wire format.
void EngineWireWriter::writeTrashRestoreOutcome(TrashRestoreOutcome outcome) {
  writeI32(static_cast<std::int32_t>(outcome));
}

}  // namespace zandel
