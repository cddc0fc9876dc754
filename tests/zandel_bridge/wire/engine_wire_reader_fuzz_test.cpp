// Outside bytes through the reader: random, truncated and bit-flipped replies
// either decode or fail with a decoding error; never a crash, an
// out-of-bounds read (run under ASan) or an allocation out of proportion to
// the bytes given.
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zandel {
namespace {

using ReadAll = std::function<void(EngineWireReader&)>;

// The table is built once and shared by the tests below. Decoded values are dropped, since only
// how a read ends matters. The two argument entries chain several reads on one reader, so a later
// read starts wherever the damaged earlier one left off.
const std::vector<std::pair<std::string, ReadAll>>& decoders() {
  static const std::vector<std::pair<std::string, ReadAll>> all{
      {"scan event", [](EngineWireReader& r) { r.readScanEvent(); }},
      {"regroup result", [](EngineWireReader& r) { r.readRegroupResult(); }},
      {"trash entries", [](EngineWireReader& r) { r.readTrashEntryList(); }},
      {"trashed photo", [](EngineWireReader& r) { r.readTrashedPhoto(); }},
      {"restore outcome", [](EngineWireReader& r) { r.readTrashRestoreOutcome(); }},
      {"bytes", [](EngineWireReader& r) { r.readBytes(); }},
      {"scan arguments",
       [](EngineWireReader& r) {
         r.readScanRootList();
         r.readScanOptions();
         r.readString();
       }},
      {"recluster arguments",
       [](EngineWireReader& r) {
         r.readI64List();
         r.readScanRootList();
         r.readScanOptions();
       }},
      {"string list", [](EngineWireReader& r) { r.readStringList(); }},
  };
  return all;
}

// Decoding may fail only with a decoding error.
void decodeOrFailCleanly(const std::vector<std::uint8_t>& bytes, const std::string& what) {
  // Every decoder gets a fresh reader over the same bytes, whatever record those bytes were meant
  // to be. Feeding an event to the trash list decoder is intended.
  for (const auto& [name, read] : decoders()) {
    EngineWireReader reader(bytes);
    try {
      read(reader);
    } catch (const EngineWireError&) {
    } catch (const std::exception& e) {
      // FAIL returns from this helper only, so callers that loop check HasFatalFailure themselves.
      FAIL() << name << " on " << what << " failed with " << e.what();
    }
    // This also runs after a caught decoding error: a failed read must not leave the position
    // beyond the end.
    EXPECT_LE(reader.position(), bytes.size());
  }
}

// The sample nests photos inside a group inside a summary inside an event, with present and absent
// optionals and an empty list, so cuts and changed bytes land in many kinds of field.
std::vector<std::uint8_t> sampleSummaryEvent() {
  const PhotoDto photo{
      .id = 1, .path = "/a.jpg", .sizeBytes = 9, .takenAt = 4, .thumbnailPath = "/t", .decision = "keep"};
  ScanSummaryDto summary{
      .totalPhotos = 2,
      .groups = makeWireList<GroupDto>(
          {GroupDto{.id = 1, .kind = "similar", .photos = makeWireList<PhotoDto>({photo, photo}), .similarity = 1}}),
      .screenshots = makeWireList<PhotoDto>({photo}),
      .unusable = makeWireList<PhotoDto>(),
      .ungrouped = makeWireList<PhotoDto>({photo}),
      .decodeErrorDetails = makeWireList<DecodeErrorDetailDto>({{"/b", "why"}})};
  EngineWireWriter writer;
  writer.writeScanEvent(ScanEventDto::done(summary));
  return writer.bytes();
}

TEST(EngineWireReaderFuzzTest, EveryTruncationFailsCleanly) {
  const auto full = sampleSummaryEvent();
  for (std::size_t n = 0; n < full.size(); ++n) {
    // Each cut is a vector of its own rather than a shorter view of the full buffer, so a read
    // past the cut leaves the data and ASan can report it.
    std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    EngineWireReader reader(cut);
    // Cutting valid bytes must give a range error in particular: a string cut in the middle is
    // short of its stated length before its text matters. The other decoders may fail with any
    // decoding error.
    EXPECT_THROW(reader.readScanEvent(), EngineWireRangeError) << "cut at " << n;
    decodeOrFailCleanly(cut, "cut at " + std::to_string(n));
  }
}

TEST(EngineWireReaderFuzzTest, MutatedAndRandomBytesFailCleanly) {
  std::mt19937 random(20240611);  // fixed seed: a failure reproduces
  const auto sample = sampleSummaryEvent();
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 3000; ++round) {
    auto mutated = sample;
    // Rounds cycle through one to four replaced bytes: round 0 replaces one, round 3 four, round 4
    // one again. Positions may repeat and a new byte may equal the old, so fewer may really
    // change.
    const int flips = 1 + round % 4;
    for (int i = 0; i < flips; ++i) {
      mutated[std::uniform_int_distribution<std::size_t>(0, mutated.size() - 1)(random)] =
          static_cast<std::uint8_t>(byte(random));
    }
    decodeOrFailCleanly(mutated, "mutation round " + std::to_string(round));
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 96 inclusive, so empty input is tried too. The generator carries on
    // from the loop above, so repeating a noise round means running the mutation rounds first.
    std::vector<std::uint8_t> noise(std::uniform_int_distribution<std::size_t>(0, 96)(random));
    for (auto& b : noise) b = static_cast<std::uint8_t>(byte(random));
    decodeOrFailCleanly(noise, "noise round " + std::to_string(round));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(EngineWireReaderFuzzTest, HugeCountsAreRejectedBeforeAllocating) {
  // A count of 2^31-1 elements behind a few bytes: refused as a range error,
  // not attempted (which would throw bad_alloc or exhaust memory).
  for (const auto& [name, read] : decoders()) {
    // The first four bytes are the little-endian count 0x7FFFFFFF and only four more follow.
    std::vector<std::uint8_t> bytes{0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00};
    EngineWireReader reader(bytes);
    try {
      read(reader);
    } catch (const EngineWireError&) {
    } catch (const std::exception& e) {
      // ADD_FAILURE does not return, so one bad decoder does not hide the rest.
      ADD_FAILURE() << name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace zandel
