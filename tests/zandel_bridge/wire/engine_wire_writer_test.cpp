// The writer's bytes against layouts worked out by hand: a round trip alone
// would hide the same mistake made on both sides.
#include "wire/engine_wire_writer.h"

#include "zandel_bridge/wire/wire_test_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace zandel {
namespace {

using testing::asciiBytes;
using testing::concat;
using testing::hexBytes;
using testing::toHex;

TEST(EngineWireWriterTest, SetDecisionArguments) {
  // The id 42 is 2A and seven zero bytes. The decision follows as a present marker, the length 4
  // and the four letters, 17 bytes in all.
  EngineWireWriter keep;
  keep.writeI64(42);
  keep.writeOptionalString(std::string("keep"));
  EXPECT_EQ(toHex(keep.bytes()), "2A 00 00 00 00 00 00 00 01 04 00 00 00 6B 65 65 70");

  EngineWireWriter clear;
  clear.writeI64(42);
  clear.writeOptionalString(std::nullopt);
  // Clearing a decision still sends a byte for it: the marker 00 stands where the text would be,
  // so the arguments take nine bytes.
  EXPECT_EQ(toHex(clear.bytes()), "2A 00 00 00 00 00 00 00 00");
}

TEST(EngineWireWriterTest, PrimitiveEncodings) {
  // The write step is a plain function pointer, which works because none of the lambdas captures
  // anything.
  struct Case {
    const char* name;
    void (*write)(EngineWireWriter&);
    const char* hex;
  };
  // Integers are two's complement with the low byte first: -2 is FE FF FF FF, and the smallest i64
  // has only its top bit set, which lands in the last byte as 80. Doubles are their IEEE 754 bits
  // in the same order, so 1.5, or 0x3FF8000000000000, ends in F8 3F. An absent optional is a
  // single 00, whatever the type it would hold.
  const Case cases[] = {
      {"bool true", [](EngineWireWriter& w) { w.writeBool(true); }, "01"},
      {"bool false", [](EngineWireWriter& w) { w.writeBool(false); }, "00"},
      {"i32 -2", [](EngineWireWriter& w) { w.writeI32(-2); }, "FE FF FF FF"},
      {"i64 min", [](EngineWireWriter& w) { w.writeI64(INT64_MIN); }, "00 00 00 00 00 00 00 80"},
      {"f64 1.5", [](EngineWireWriter& w) { w.writeF64(1.5); }, "00 00 00 00 00 00 F8 3F"},
      {"absent optional string", [](EngineWireWriter& w) { w.writeOptionalString(std::nullopt); }, "00"},
      {"empty optional string", [](EngineWireWriter& w) { w.writeOptionalString(std::string()); }, "01 00 00 00 00"},
      {"absent optional i64", [](EngineWireWriter& w) { w.writeOptionalI64(std::nullopt); }, "00"},
      {"present optional i64", [](EngineWireWriter& w) { w.writeOptionalI64(-1); }, "01 FF FF FF FF FF FF FF FF"},
      {"present optional f64", [](EngineWireWriter& w) { w.writeOptionalF64(-1.0); }, "01 00 00 00 00 00 00 F0 BF"},
      {"string with multi-byte text", [](EngineWireWriter& w) { w.writeString("\xE2\x82\xAC"); },
       "03 00 00 00 E2 82 AC"},
      {"bytes",
       [](EngineWireWriter& w) {
         w.writeBytes(std::vector<std::uint8_t>{0xFF, 0x00});
       },
       "02 00 00 00 FF 00"},
      {"i64 list of three ids",
       [](EngineWireWriter& w) {
         // The count takes four bytes and each id eight, so three ids make 4 + 24 = 28 bytes.
         w.writeI64List({1, 2, 3});
       },
       "03 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00"},
      {"empty i64 list", [](EngineWireWriter& w) { w.writeI64List({}); }, "00 00 00 00"},
      {"string list",
       [](EngineWireWriter& w) {
         // The empty second string is nothing but its four-byte zero length, and it still counts
         // as an element.
         w.writeStringList({"ab", ""});
       },
       "02 00 00 00 02 00 00 00 61 62 00 00 00 00"},
      {"scan roots",
       [](EngineWireWriter& w) {
         // A root is its path followed by one flag byte: count 1, length 2, "/p", then 01.
         w.writeScanRootList({{"/p", true}});
       },
       "01 00 00 00 02 00 00 00 2F 70 01"},
      {"raw/jpg preference", [](EngineWireWriter& w) { w.writeRawJpgPreference(RawJpgPreferenceDto::noPreference); },
       "02 00 00 00"},
      {"restore outcome",
       [](EngineWireWriter& w) { w.writeTrashRestoreOutcome(TrashRestoreOutcome::driveNotConnected); }, "02 00 00 00"},
  };
  for (const auto& c : cases) {
    // A fresh writer for each case keeps one case's bytes out of the next.
    EngineWireWriter writer;
    c.write(writer);
    // The expected text goes through bytes and back, so its spacing cannot cause a mismatch and a
    // failure prints both sides as hex.
    EXPECT_EQ(toHex(writer.bytes()), toHex(hexBytes(c.hex))) << c.name;
  }
}

TEST(EngineWireWriterTest, TrashPhotoArgumentsSendTwoAbsentMiddleArguments) {
  EngineWireWriter writer;
  writer.writeString("/a.jpg");
  // The two absent values must still be written, one 00 each. Left out, the flag's 01 would be
  // read as the marker of a present modification time, and the fields after it would be misplaced.
  writer.writeOptionalString(std::nullopt);
  writer.writeOptionalI64(std::nullopt);
  writer.writeBool(true);
  EXPECT_EQ(writer.bytes(), concat({hexBytes("06 00 00 00"), asciiBytes("/a.jpg"), hexBytes("00 00 01")}));
}

TEST(EngineWireWriterTest, ScanOptionsLayout) {
  ScanOptionsDto options;
  // The thresholds are all different and exact in binary, so two swapped fields would show as
  // wrong bytes, with no rounding to allow for.
  options.blurVarianceThreshold = 100.0;
  options.tightVisualThreshold = 0.5;
  options.looseVisualThreshold = 1.5;
  options.moderateVisualThreshold = 2.0;
  options.nearDuplicateVisualThreshold = -1.0;
  options.includeSubfolders = true;
  options.compareAcrossFolders = false;
  // The set of file types travels as seven flags in a fixed order, not as a list. With jpeg, png,
  // tiff and bmp chosen, the flags are 01 01 00 01 00 01 00.
  options.fileTypes = {FileType::jpeg, FileType::png, FileType::tiff, FileType::bmp};
  options.keepCountSmall = 1;
  options.keepCountMedium = 2;
  // 258 is 0x0102 and goes out as 02 01, which shows the byte order where the small counts 1 and 2
  // put a value in the first byte only.
  options.keepCountLarge = 258;
  options.showPreviouslyKeptPhotos = true;
  options.rawJpgPreference = RawJpgPreferenceDto::keepBoth;
  options.forceHydrateCloudFiles = false;

  EngineWireWriter writer;
  writer.writeScanOptions(options);
  const auto expected = hexBytes(
      "00 00 00 00 00 00 59 40 "     // blurVarianceThreshold 100
      "00 00 00 00 00 00 E0 3F "     // tightVisualThreshold 0.5
      "00 00 00 00 00 00 F8 3F "     // looseVisualThreshold 1.5
      "00 00 00 00 00 00 00 40 "     // moderateVisualThreshold 2
      "00 00 00 00 00 00 F0 BF "     // nearDuplicateVisualThreshold -1
      "01 00 01 01 00 01 00 01 00 "  // subfolders, across folders, jpeg, png, heic, tiff, webp, bmp, raw
      "01 00 00 00 00 00 00 00 "     // keepCountSmall
      "02 00 00 00 00 00 00 00 "     // keepCountMedium
      "02 01 00 00 00 00 00 00 "     // keepCountLarge 258
      "01 "                          // showPreviouslyKeptPhotos
      "03 00 00 00 "                 // keepBoth
      "00");                         // forceHydrateCloudFiles
  // This checks the hand-written layout itself: five doubles (40), nine flags (9), three counts
  // (24), a flag (1), the preference (4) and the last flag (1) make 79.
  EXPECT_EQ(expected.size(), 79u);
  EXPECT_EQ(toHex(writer.bytes()), toHex(expected));
}

TEST(EngineWireWriterTest, ProgressEventReplyIs33Bytes) {
  EngineWireWriter writer;
  // The reply code is one byte ahead of the event. Then come tag (4), text length (4), text (8)
  // and two integers (16), which makes 33.
  writer.writeReplyCode(ReplyCode::ok);
  writer.writeScanEvent(ScanEventDto::progress("scanning", 3, 10));
  const auto expected = concat({hexBytes("00 00 00 00 00 08 00 00 00"), asciiBytes("scanning"),
                                hexBytes("03 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00")});
  EXPECT_EQ(writer.size(), 33);
  EXPECT_EQ(toHex(writer.bytes()), toHex(expected));
}

TEST(EngineWireWriterTest, EmptySummaryIs84Bytes) {
  ScanSummaryDto summary;
  // The numbers in this record differ from one another, so a field written in another's place
  // changes the bytes.
  summary.totalPhotos = 5;
  summary.groups = makeWireList<GroupDto>();
  summary.screenshots = makeWireList<PhotoDto>();
  summary.unusable = makeWireList<PhotoDto>();
  summary.ungrouped = makeWireList<PhotoDto>();
  summary.decodeErrors = 1;
  summary.decodeErrorDetails = makeWireList<DecodeErrorDetailDto>();
  summary.heicCodecMissing = 2;
  summary.rawSkipped = 3;
  summary.previouslyKeptExcluded = 4;
  summary.dehydratedSkipped = 6;
  summary.dehydratedSkippedBytes = 7;
  summary.elapsedSeconds = 0.5;

  EngineWireWriter writer;
  writer.writeScanSummary(summary);
  const auto expected = hexBytes(
      "05 00 00 00 00 00 00 00 "                             // totalPhotos
      "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00 "  // four empty lists
      "01 00 00 00 00 00 00 00 "                             // decodeErrors
      "00 00 00 00 "                                         // decodeErrorDetails
      "02 00 00 00 00 00 00 00  03 00 00 00 00 00 00 00 "    // heicCodecMissing, rawSkipped
      "04 00 00 00 00 00 00 00  06 00 00 00 00 00 00 00 "    // previouslyKeptExcluded, dehydratedSkipped
      "07 00 00 00 00 00 00 00 "                             // dehydratedSkippedBytes
      "00 00 00 00 00 00 E0 3F");                            // elapsedSeconds
  // Ten eight-byte numbers would not fit: there are eight of them, 64 bytes, and five empty lists
  // at four bytes each bring the total to 84.
  EXPECT_EQ(writer.size(), 84);
  EXPECT_EQ(toHex(writer.bytes()), toHex(expected));

  // Null lists (a default-built record) write as empty lists.
  EngineWireWriter fromDefault;
  // The writer has to accept a list pointer that is null and write a count of zero for it, or a
  // default record would come out shorter than the reader expects.
  fromDefault.writeScanSummary(ScanSummaryDto{});
  EXPECT_EQ(fromDefault.size(), 84);
}

TEST(EngineWireWriterTest, PhotoGroupAndTrashRecordsInFieldOrder) {
  // The photo takes 65 bytes. It has one optional absent and two present, and its two neighbouring
  // flags differ, so swapping unusable and isScreenshot would be seen.
  PhotoDto photo{.id = 7,
                 .path = "a.jpg",
                 .sizeBytes = 1024,
                 .blurVariance = 0.25,
                 .unusable = false,
                 .isScreenshot = true,
                 .secondaryScore = 0.0,
                 .suggestedKeep = true,
                 .takenAt = 1700000000,
                 .thumbnailPath = std::nullopt,
                 .decision = "delete"};
  const auto photoBytes = concat({hexBytes("07 00 00 00 00 00 00 00 05 00 00 00"), asciiBytes("a.jpg"),
                                  hexBytes("00 04 00 00 00 00 00 00 "     // sizeBytes
                                           "00 00 00 00 00 00 D0 3F "     // blurVariance
                                           "00 01 "                       // unusable, isScreenshot
                                           "00 00 00 00 00 00 00 00 "     // secondaryScore
                                           "01 "                          // suggestedKeep
                                           "01 00 F1 53 65 00 00 00 00 "  // takenAt
                                           "00 "                          // thumbnailPath absent
                                           "01 06 00 00 00"),
                                  asciiBytes("delete")});
  EngineWireWriter photoWriter;
  photoWriter.writePhoto(photo);
  EXPECT_EQ(toHex(photoWriter.bytes()), toHex(photoBytes));

  // In the group the photo's bytes appear unchanged right after the burst flag and the count 1,
  // with no length or marker of their own. A new photo field therefore changes the group's layout
  // too. The closing 00 is the absent similarity.
  GroupDto group{.id = 9,
                 .kind = "similar",
                 .isBurst = true,
                 .photos = makeWireList<PhotoDto>({photo}),
                 .similarity = std::nullopt};
  EngineWireWriter groupWriter;
  groupWriter.writeGroup(group);
  EXPECT_EQ(toHex(groupWriter.bytes()),
            toHex(concat({hexBytes("09 00 00 00 00 00 00 00 07 00 00 00"), asciiBytes("similar"),
                          hexBytes("01 01 00 00 00"), photoBytes, hexBytes("00")})));

  EngineWireWriter trashWriter;
  trashWriter.writeTrashEntryList({TrashEntryDto{.entryId = "e1",
                                                 .originalPath = "/o",
                                                 .trashPath = "/t",
                                                 .trashedAt = 2,
                                                 .thumbnailPath = "/th",
                                                 .systemTrash = true}});
  // After the count come three strings with their lengths, then the time 2 in eight bytes. The
  // thumbnail carries a present marker before its length, unlike the strings before it, and the
  // last byte is the system trash flag.
  EXPECT_EQ(toHex(trashWriter.bytes()),
            toHex(hexBytes("01 00 00 00  02 00 00 00 65 31  02 00 00 00 2F 6F  02 00 00 00 2F 74 "
                           "02 00 00 00 00 00 00 00  01 03 00 00 00 2F 74 68  01")));

  EngineWireWriter trashedWriter;
  trashedWriter.writeTrashedPhoto(TrashedPhotoDto{.entryId = "e", .systemTrash = false, .warning = "w"});
  // The 00 after the id is the false flag, not an absent optional. The 01 after it marks the
  // warning as present, ahead of its length and text.
  EXPECT_EQ(toHex(trashedWriter.bytes()), toHex(hexBytes("01 00 00 00 65 00 01 01 00 00 00 77")));
}

// An allocator that records how the writer asks for and grows its buffer,
// as the engine's argument-buffer entry points would see it.
std::vector<std::pair<std::int32_t, std::int32_t>> g_grows;
// The callbacks take no context argument, so what they see can only be kept in globals. The test
// that uses them clears both first.
std::vector<std::int32_t> g_allocations;

// The memory comes from malloc, so it has to be grown with realloc and given back with free, as
// the callback below and the test do.
std::uint8_t* recordingAllocate(std::int32_t capacity) {
  g_allocations.push_back(capacity);
  return static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(capacity)));
}

// realloc keeps the bytes already written but may move them, so the writer has to go on with the
// returned pointer and drop the old one.
std::uint8_t* recordingGrow(std::uint8_t* buffer, std::int32_t oldCapacity, std::int32_t newCapacity) {
  g_grows.emplace_back(oldCapacity, newCapacity);
  return static_cast<std::uint8_t*>(std::realloc(buffer, static_cast<std::size_t>(newCapacity)));
}

TEST(EngineWireWriterTest, AllocatorBufferStartsAt8AndGrowsToTwiceOrNeeded) {
  // Records left from an earlier run in the same process, such as a repeated one, would otherwise
  // be counted again.
  g_grows.clear();
  g_allocations.clear();
  {
    EngineWireWriter writer({recordingAllocate, recordingGrow});
    writer.writeI64(42);
    writer.writeOptionalString(std::string("keep"));
    EXPECT_EQ(toHex(writer.bytes()), "2A 00 00 00 00 00 00 00 01 04 00 00 00 6B 65 65 70");
    EXPECT_EQ(writer.capacity(), 32);
    writer.writeString(std::string(100, 'x'));  // 17 + 104 bytes: more than twice 32
    EXPECT_EQ(writer.capacity(), 121);
    // release hands the buffer to the caller, who must free it. The writer no longer points at it,
    // which the next check confirms, so its destructor at the end of the block has nothing to free
    // twice.
    std::free(writer.release());
    EXPECT_EQ(writer.data(), nullptr);
  }
  EXPECT_EQ(g_allocations, std::vector<std::int32_t>{8});
  // The id fills the first 8 bytes. The optional's marker needs a ninth, so the capacity doubles
  // to 16. The length then fits at 13, but the text reaches 17 and doubles it to 32. The long
  // string needs 121, more than the doubled 64, so exactly that much is asked for.
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{8, 16}, {16, 32}, {32, 121}};
  EXPECT_EQ(g_grows, expected);
}

}  // namespace
}  // namespace zandel
