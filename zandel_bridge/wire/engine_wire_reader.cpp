/*
 * Decodes the engine's wire bytes into DTOs by walking one buffer front to back with a single
 * cursor. The scalar reads go through take, which checks the bounds and moves the cursor; strings,
 * lists and records are built from those reads. The bytes carry no field names or tags for fields,
 * so the order of the statements in each record reader is the format itself and must match the
 * writer exactly. Bad input ends in an exception, and the cursor is not rewound, so decoding
 * cannot resume after one.
 */
#include "wire/engine_wire_reader.h"

#include <algorithm>
#include <cstring>

#include "wire/utf8.h"

namespace zandel {
namespace {

// Smallest encoded sizes, used to reject counts that cannot fit.
constexpr std::size_t kMinString = 4;
// These sums follow the record readers below field by field: a string or list counts only its
// 4-byte length, an optional only its 1-byte flag. A sum larger than the real minimum would refuse
// valid lists, so adjust it whenever a field is added or removed.
constexpr std::size_t kMinScanRoot = kMinString + 1;
// 42 bytes: a photo with an empty path and its three optionals absent.
constexpr std::size_t kMinPhoto = 8 + kMinString + 8 + 8 + 1 + 1 + 8 + 1 + 1 + 1 + 1;
// 18 bytes; the 4 is the count of an empty photo list, the last 1 the flag of an absent
// similarity.
constexpr std::size_t kMinGroup = 8 + kMinString + 1 + 4 + 1;
constexpr std::size_t kMinDecodeErrorDetail = 2 * kMinString;
constexpr std::size_t kMinTrashEntry = 3 * kMinString + 8 + 1 + 1;

}  // namespace

// A null buffer gets size 0 whatever size was passed, so the first read of a byte throws instead
// of dereferencing null.
EngineWireReader::EngineWireReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

// Compares against the bytes left rather than adding count to the position, since that sum could
// overflow. The cursor moves only after the check passes. The returned pointer points into the
// caller's buffer, so the readers copy from it.
const std::uint8_t* EngineWireReader::take(std::size_t count) {
  if (count > remaining()) {
    throw EngineWireRangeError("engine reply too short: " + std::to_string(count) + " bytes needed at offset " +
                               std::to_string(position_) + ", " + std::to_string(remaining()) + " left");
  }
  const std::uint8_t* at = data_ + position_;
  position_ += count;
  return at;
}

std::uint8_t EngineWireReader::readU8() { return *take(1); }

std::int32_t EngineWireReader::readI32() {
  std::int32_t value;
  // Copied because the cursor may stand at any offset, where a direct load could be misaligned.
  // The bytes are taken in the host's own order.
  std::memcpy(&value, take(sizeof value), sizeof value);
  return value;
}

std::int64_t EngineWireReader::readI64() {
  std::int64_t value;
  std::memcpy(&value, take(sizeof value), sizeof value);
  return value;
}

double EngineWireReader::readF64() {
  double value;
  std::memcpy(&value, take(sizeof value), sizeof value);
  return value;
}

// Checks a length before anything is allocated for it, so a corrupt count cannot trigger a huge
// reserve.
std::size_t EngineWireReader::readCount(std::size_t minElementSize) {
  const std::size_t at = position_;
  const std::int32_t count = readI32();
  if (count < 0) {
    throw EngineWireRangeError("negative count " + std::to_string(count) + " at offset " + std::to_string(at));
  }
  const auto n = static_cast<std::size_t>(count);
  // Dividing avoids the overflow that count times size could cause, and the max guards against
  // dividing by zero. With 100 bytes left and photos of at least 42, the quotient is 2, so a count
  // of 3 is refused.
  if (n > remaining() / std::max<std::size_t>(minElementSize, 1)) {
    throw EngineWireRangeError("count " + std::to_string(count) + " at offset " + std::to_string(at) + " exceeds the " +
                               std::to_string(remaining()) + " bytes left");
  }
  return n;
}

// The count check covers only the smallest elements; longer ones are still checked by their own
// reads. If one throws, the elements read so far are destroyed with the vector.
template <class T, class ReadOne>
std::vector<T> EngineWireReader::readVector(std::size_t minElementSize, ReadOne readOne) {
  const std::size_t n = readCount(minElementSize);
  std::vector<T> items;
  items.reserve(n);
  for (std::size_t i = 0; i < n; ++i) items.push_back(readOne());
  return items;
}

std::vector<std::uint8_t> EngineWireReader::readBytes() {
  const std::size_t n = readCount(1);
  const std::uint8_t* at = take(n);
  return std::vector<std::uint8_t>(at, at + n);
}

// The length prefix counts bytes, not characters. The offset in the error is that of the text's
// first byte, after the prefix.
std::string EngineWireReader::readString() {
  const std::size_t n = readCount(1);
  const std::size_t at = position_;
  const std::uint8_t* bytes = take(n);
  if (!isValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes), n))) {
    throw EngineWireFormatError("malformed UTF-8 in string at offset " + std::to_string(at));
  }
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

// A false flag is followed by no value bytes. An empty string that is present has a true flag and
// length 0, so it stays distinct from an absent one.
std::optional<std::string> EngineWireReader::readOptionalString() {
  if (!readBool()) return std::nullopt;
  return readString();
}

std::optional<std::int64_t> EngineWireReader::readOptionalI64() {
  if (!readBool()) return std::nullopt;
  return readI64();
}

std::optional<double> EngineWireReader::readOptionalF64() {
  if (!readBool()) return std::nullopt;
  return readF64();
}

std::vector<std::int64_t> EngineWireReader::readI64List() {
  return readVector<std::int64_t>(8, [this] { return readI64(); });
}

std::vector<std::string> EngineWireReader::readStringList() {
  return readVector<std::string>(kMinString, [this] { return readString(); });
}

ScanRootDto EngineWireReader::readScanRoot() {
  ScanRootDto root;
  root.path = readString();
  root.lowerPriority = readBool();
  return root;
}

std::vector<ScanRootDto> EngineWireReader::readScanRootList() {
  return readVector<ScanRootDto>(kMinScanRoot, [this] { return readScanRoot(); });
}

ScanOptionsDto EngineWireReader::readScanOptions() {
  ScanOptionsDto o;
  o.blurVarianceThreshold = readF64();
  o.tightVisualThreshold = readF64();
  o.looseVisualThreshold = readF64();
  o.moderateVisualThreshold = readF64();
  o.nearDuplicateVisualThreshold = readF64();
  o.includeSubfolders = readBool();
  o.compareAcrossFolders = readBool();
  // One flag per type, in the order of kFileTypes, so reordering or extending that list changes
  // the format.
  for (FileType type : kFileTypes) o.fileTypes = o.fileTypes.with(type, readBool());
  o.keepCountSmall = readI64();
  o.keepCountMedium = readI64();
  o.keepCountLarge = readI64();
  o.showPreviouslyKeptPhotos = readBool();
  o.rawJpgPreference = readRawJpgPreference();
  o.forceHydrateCloudFiles = readBool();
  return o;
}

RawJpgPreferenceDto EngineWireReader::readRawJpgPreference() {
  const std::int32_t position = readI32();
  // The range is checked before the cast so that no unnamed enumerator gets through. A value added
  // after keepBoth is refused until this bound and the message are changed.
  if (position < 0 || position > static_cast<std::int32_t>(RawJpgPreferenceDto::keepBoth)) {
    throw EngineWireRangeError("RawJpgPreferenceDto position " + std::to_string(position) + " out of range 0..3");
  }
  return static_cast<RawJpgPreferenceDto>(position);
}

PhotoDto EngineWireReader::readPhoto() {
  PhotoDto p;
  p.id = readI64();
  p.path = readString();
  p.sizeBytes = readI64();
  p.blurVariance = readF64();
  p.unusable = readBool();
  p.isScreenshot = readBool();
  p.secondaryScore = readF64();
  p.suggestedKeep = readBool();
  p.takenAt = readOptionalI64();
  p.thumbnailPath = readOptionalString();
  p.decision = readOptionalString();
  return p;
}

WireList<PhotoDto> EngineWireReader::readPhotoList() {
  return makeWireList(readVector<PhotoDto>(kMinPhoto, [this] { return readPhoto(); }));
}

GroupDto EngineWireReader::readGroup() {
  GroupDto g;
  g.id = readI64();
  g.kind = readString();
  g.isBurst = readBool();
  g.photos = readPhotoList();
  g.similarity = readOptionalF64();
  return g;
}

WireList<GroupDto> EngineWireReader::readGroupList() {
  return makeWireList(readVector<GroupDto>(kMinGroup, [this] { return readGroup(); }));
}

DecodeErrorDetailDto EngineWireReader::readDecodeErrorDetail() {
  DecodeErrorDetailDto d;
  d.path = readString();
  d.message = readString();
  return d;
}

WireList<DecodeErrorDetailDto> EngineWireReader::readDecodeErrorDetailList() {
  return makeWireList(
      readVector<DecodeErrorDetailDto>(kMinDecodeErrorDetail, [this] { return readDecodeErrorDetail(); }));
}

ScanSummaryDto EngineWireReader::readScanSummary() {
  ScanSummaryDto s;
  s.totalPhotos = readI64();
  s.groups = readGroupList();
  s.screenshots = readPhotoList();
  s.unusable = readPhotoList();
  s.ungrouped = readPhotoList();
  // This number is read independently of the detail list that follows; the two are not compared.
  s.decodeErrors = readI64();
  s.decodeErrorDetails = readDecodeErrorDetailList();
  s.heicCodecMissing = readI64();
  s.rawSkipped = readI64();
  s.previouslyKeptExcluded = readI64();
  s.dehydratedSkipped = readI64();
  s.dehydratedSkippedBytes = readI64();
  s.elapsedSeconds = readF64();
  return s;
}

// A 4-byte tag selects the variant. An unknown tag has to throw, because nothing gives the length
// of its payload and the cursor could not skip it.
ScanEventDto EngineWireReader::readScanEvent() {
  switch (readI32()) {
    case 0: {
      ScanEventDto::Progress p;
      p.phase = readString();
      p.current = readI64();
      p.total = readI64();
      return ScanEventDto(std::move(p));
    }
    case 1:
      return ScanEventDto(ScanEventDto::Done{readScanSummary()});
    default:
      throw EngineWireUnknownVariantError();
  }
}

// The same four lists in the same order as in a scan summary, without the counters around them.
RegroupResultDto EngineWireReader::readRegroupResult() {
  RegroupResultDto r;
  r.groups = readGroupList();
  r.screenshots = readPhotoList();
  r.unusable = readPhotoList();
  r.ungrouped = readPhotoList();
  return r;
}

TrashEntryDto EngineWireReader::readTrashEntry() {
  TrashEntryDto e;
  e.entryId = readString();
  e.originalPath = readString();
  e.trashPath = readString();
  e.trashedAt = readI64();
  e.thumbnailPath = readOptionalString();
  e.systemTrash = readBool();
  return e;
}

std::vector<TrashEntryDto> EngineWireReader::readTrashEntryList() {
  return readVector<TrashEntryDto>(kMinTrashEntry, [this] { return readTrashEntry(); });
}

TrashedPhotoDto EngineWireReader::readTrashedPhoto() {
  TrashedPhotoDto t;
  t.entryId = readString();
  t.systemTrash = readBool();
  t.warning = readOptionalString();
  return t;
}

TrashRestoreOutcome EngineWireReader::readTrashRestoreOutcome() {
  const std::int32_t position = readI32();
  // Accepts positions 0 to 2, the same numbers the trash store's RestoreOutcome uses; 3 or -1
  // throws.
  if (position < 0 || position > static_cast<std::int32_t>(TrashRestoreOutcome::driveNotConnected)) {
    throw EngineWireRangeError("TrashRestoreOutcome position " + std::to_string(position) + " out of range 0..2");
  }
  return static_cast<TrashRestoreOutcome>(position);
}

}  // namespace zandel
