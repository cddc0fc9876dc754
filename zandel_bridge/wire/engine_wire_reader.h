// Reads values in the engine wire format from one message, front to back.
//
// The reader trusts nothing it reads: a count or length that is negative or
// larger than the bytes left fails with EngineWireRangeError before anything
// is allocated, malformed UTF-8 fails with EngineWireFormatError, and an
// unknown union tag with EngineWireUnknownVariantError. A failed read leaves
// no partial record behind.
#pragma once

#include "wire/decode_error_detail_dto.h"
#include "wire/engine_wire_error.h"
#include "wire/engine_wire_format_error.h"
#include "wire/engine_wire_range_error.h"
#include "wire/engine_wire_unknown_variant_error.h"
#include "wire/group_dto.h"
#include "wire/photo_dto.h"
#include "wire/raw_jpg_preference_dto.h"
#include "wire/regroup_result_dto.h"
#include "wire/scan_event_dto.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_root_dto.h"
#include "wire/scan_summary_dto.h"
#include "wire/trash_entry_dto.h"
#include "wire/trash_restore_outcome.h"
#include "wire/trashed_photo_dto.h"
#include "wire/wire_list.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zandel {

class EngineWireReader {
 public:
  // Reads from `size` bytes at `data`, which must outlive the reader.
  EngineWireReader(const std::uint8_t* data, std::size_t size);
  explicit EngineWireReader(const std::vector<std::uint8_t>& bytes) : EngineWireReader(bytes.data(), bytes.size()) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return size_ - position_; }

  // Primitives.
  std::uint8_t readU8();
  bool readBool() { return readU8() != 0; }
  std::int32_t readI32();
  std::int64_t readI64();
  double readF64();
  std::vector<std::uint8_t> readBytes();
  std::string readString();  // UTF-8, checked strictly
  std::optional<std::string> readOptionalString();
  std::optional<std::int64_t> readOptionalI64();
  std::optional<double> readOptionalF64();
  std::vector<std::int64_t> readI64List();
  std::vector<std::string> readStringList();

  // Records and enumerations the application sends (read by the engine).
  ScanRootDto readScanRoot();
  std::vector<ScanRootDto> readScanRootList();
  ScanOptionsDto readScanOptions();
  RawJpgPreferenceDto readRawJpgPreference();

  // Records and enumerations the engine sends (read by the application).
  PhotoDto readPhoto();
  WireList<PhotoDto> readPhotoList();
  GroupDto readGroup();
  WireList<GroupDto> readGroupList();
  DecodeErrorDetailDto readDecodeErrorDetail();
  WireList<DecodeErrorDetailDto> readDecodeErrorDetailList();
  ScanSummaryDto readScanSummary();
  ScanEventDto readScanEvent();
  RegroupResultDto readRegroupResult();
  TrashEntryDto readTrashEntry();
  std::vector<TrashEntryDto> readTrashEntryList();
  TrashedPhotoDto readTrashedPhoto();
  TrashRestoreOutcome readTrashRestoreOutcome();

 private:
  const std::uint8_t* take(std::size_t count);
  // Reads an element count and checks that `count * minElementSize` bytes
  // are left.
  std::size_t readCount(std::size_t minElementSize);
  template <class T, class ReadOne>
  std::vector<T> readVector(std::size_t minElementSize, ReadOne readOne);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace zandel
