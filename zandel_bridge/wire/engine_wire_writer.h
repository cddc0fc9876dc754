// Writes values in the engine wire format: little-endian, unaligned, each
// value right after the previous one.
//
// The application writes a call's arguments into a buffer that the engine
// allocates (the engine frees it after the call); the engine writes its
// replies into a buffer the writer owns.
#pragma once

#include "wire/decode_error_detail_dto.h"
#include "wire/group_dto.h"
#include "wire/photo_dto.h"
#include "wire/raw_jpg_preference_dto.h"
#include "wire/regroup_result_dto.h"
#include "wire/reply_code.h"
#include "wire/scan_event_dto.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_root_dto.h"
#include "wire/scan_summary_dto.h"
#include "wire/trash_entry_dto.h"
#include "wire/trash_restore_outcome.h"
#include "wire/trashed_photo_dto.h"
#include "wire/wire_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandel {

class EngineWireWriter {
 public:
  // The engine's argument-buffer entry points.
  struct Allocator {
    std::uint8_t* (*allocate)(std::int32_t capacity);
    std::uint8_t* (*grow)(std::uint8_t* buffer, std::int32_t oldCapacity, std::int32_t newCapacity);
  };
  static constexpr std::int32_t kInitialCapacity = 8;

  // Writes into a buffer of its own.
  EngineWireWriter();
  // Writes into a buffer from `allocator`, starting at kInitialCapacity and
  // growing to the larger of twice the capacity and the size needed.
  explicit EngineWireWriter(Allocator allocator);
  EngineWireWriter(const EngineWireWriter&) = delete;
  EngineWireWriter& operator=(const EngineWireWriter&) = delete;

  // Primitives.
  void writeU8(std::uint8_t value);
  void writeReplyCode(ReplyCode code) { writeU8(static_cast<std::uint8_t>(code)); }
  void writeBool(bool value) { writeU8(value ? 1 : 0); }
  void writeI32(std::int32_t value);
  void writeI64(std::int64_t value);
  void writeF64(double value);
  void writeBytes(const std::uint8_t* data, std::size_t size);
  void writeBytes(const std::vector<std::uint8_t>& bytes) { writeBytes(bytes.data(), bytes.size()); }
  // `text` is UTF-8; written as its byte count and bytes.
  void writeString(std::string_view text);
  void writeOptionalString(const std::optional<std::string>& text);
  void writeOptionalI64(std::optional<std::int64_t> value);
  void writeOptionalF64(std::optional<double> value);
  void writeI64List(const std::vector<std::int64_t>& values);
  void writeStringList(const std::vector<std::string>& texts);

  // Records and enumerations the application sends.
  void writeScanRoot(const ScanRootDto& root);
  void writeScanRootList(const std::vector<ScanRootDto>& roots);
  void writeScanOptions(const ScanOptionsDto& options);
  void writeRawJpgPreference(RawJpgPreferenceDto preference);

  // Records and enumerations the engine sends. A null list writes as empty.
  void writePhoto(const PhotoDto& photo);
  void writePhotoList(const WireList<PhotoDto>& photos);
  void writeGroup(const GroupDto& group);
  void writeGroupList(const WireList<GroupDto>& groups);
  void writeDecodeErrorDetail(const DecodeErrorDetailDto& detail);
  void writeDecodeErrorDetailList(const WireList<DecodeErrorDetailDto>& details);
  void writeScanSummary(const ScanSummaryDto& summary);
  void writeScanEvent(const ScanEventDto& event);
  void writeRegroupResult(const RegroupResultDto& result);
  void writeTrashEntry(const TrashEntryDto& entry);
  void writeTrashEntryList(const std::vector<TrashEntryDto>& entries);
  void writeTrashedPhoto(const TrashedPhotoDto& trashed);
  void writeTrashRestoreOutcome(TrashRestoreOutcome outcome);

  const std::uint8_t* data() const { return data_; }
  std::int32_t size() const { return size_; }
  std::int32_t capacity() const { return capacity_; }
  // A copy of the bytes written.
  std::vector<std::uint8_t> bytes() const { return std::vector<std::uint8_t>(data_, data_ + size_); }
  // Gives up the allocator's buffer: the receiver (the engine) frees it. The
  // writer is empty afterwards.
  std::uint8_t* release();

 private:
  std::uint8_t* reserve(std::size_t extra);
  void writeRaw(const void* bytes, std::size_t count);
  void writeCount(std::size_t count);

  std::optional<Allocator> allocator_;
  std::vector<std::uint8_t> owned_;
  std::uint8_t* data_ = nullptr;
  std::int32_t size_ = 0;
  std::int32_t capacity_ = 0;
};

}  // namespace zandel
