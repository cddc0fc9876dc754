// The reader against hand-made bytes, and every way a reply can be malformed.
#include "wire/engine_wire_reader.h"

#include "wire/engine_wire_writer.h"
#include "zandel_bridge/wire/wire_test_bytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace zandel {
namespace {

using testing::asciiBytes;
using testing::concat;
using testing::hexBytes;

TEST(EngineWireReaderTest, ProgressEventMessage) {
  // The first byte is the reply code, the next four the event tag 0, then the phase text behind
  // its length 8, then 3 and 10 as eight-byte integers.
  const auto message = concat({hexBytes("00 00 00 00 00 08 00 00 00"), asciiBytes("scanning"),
                               hexBytes("03 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00")});
  EngineWireReader reader(message);
  // The reply code comes before the event and is not part of it. Without this read the tag would
  // start one byte early and every later field would be shifted.
  EXPECT_EQ(reader.readU8(), 0);
  const ScanEventDto event = reader.readScanEvent();
  EXPECT_EQ(event, ScanEventDto::progress("scanning", 3, 10));
  EXPECT_EQ(event.toString(), "ScanEventDto.progress(phase: scanning, current: 3, total: 10)");
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(EngineWireReaderTest, PhotoListFromHandMadeBytes) {
  // After the count 1 and id 7 comes the path behind its length 5. The size bytes 00 04 are
  // 0x0400, or 1024, and D0 3F ends the double 0.25. The flags 02 and 00 follow, then a zero score
  // and the suggestion flag 01. The taken time is marked present and holds 0x6553F100, or
  // 1700000000. The thumbnail is marked present with length 2, and the closing 00 marks the
  // decision absent.
  const auto bytes = concat({hexBytes("01 00 00 00  07 00 00 00 00 00 00 00  05 00 00 00"), asciiBytes("a.jpg"),
                             hexBytes("00 04 00 00 00 00 00 00  00 00 00 00 00 00 D0 3F  02 00 "
                                      "00 00 00 00 00 00 00 00  01  01 00 F1 53 65 00 00 00 00 "
                                      "01 02 00 00 00 74 68  00")});
  EngineWireReader reader(bytes);
  const auto photos = reader.readPhotoList();
  // The check has to stop the test here, because front() on an empty list is undefined.
  ASSERT_EQ(photos->size(), 1u);
  const PhotoDto expected{.id = 7,
                          .path = "a.jpg",
                          .sizeBytes = 1024,
                          .blurVariance = 0.25,
                          .unusable = true,  // a bool byte of 2 reads as true
                          .isScreenshot = false,
                          .secondaryScore = 0,
                          .suggestedKeep = true,
                          .takenAt = 1700000000,
                          .thumbnailPath = "th",
                          .decision = std::nullopt};
  EXPECT_EQ(photos->front(), expected);
}

TEST(EngineWireReaderTest, OptionalAndEmptyStrings) {
  // The first byte alone is an absent string. The other five are a present marker and a length of
  // zero, which must come back as an empty string and not as absent.
  const auto bytes = hexBytes("00  01 00 00 00 00");
  EngineWireReader reader(bytes);
  EXPECT_EQ(reader.readOptionalString(), std::nullopt);
  EXPECT_EQ(reader.readOptionalString(), std::optional<std::string>(""));
}

TEST(EngineWireReaderTest, WrittenRecordsReadBackFieldForField) {
  // The two photos differ in which fields they set. This one has multi-byte text in its path and
  // its optional text filled in, while the next has a negative score and no optionals.
  const PhotoDto a{.id = 1,
                   .path = "/x/\xC3\xA9t\xC3\xA9.heic",
                   .sizeBytes = 5,
                   .blurVariance = 12.5,
                   .takenAt = std::nullopt,
                   .thumbnailPath = "/t",
                   .decision = "keep"};
  const PhotoDto b{.id = 2, .path = "/y.png", .secondaryScore = -3.25, .suggestedKeep = true};
  // Photos appear both inside a group and in lists directly under the summary, so a field read at
  // the wrong width in one photo would disturb what follows it. The fractions used are exact in
  // binary, which lets them be compared for equality.
  ScanSummaryDto summary{.totalPhotos = 3,
                         .groups = makeWireList<GroupDto>({GroupDto{.id = 4,
                                                                    .kind = "exact_duplicate",
                                                                    .isBurst = false,
                                                                    .photos = makeWireList<PhotoDto>({a, b}),
                                                                    .similarity = 0.75}}),
                         .screenshots = makeWireList<PhotoDto>({b}),
                         .unusable = makeWireList<PhotoDto>(),
                         .ungrouped = makeWireList<PhotoDto>({a}),
                         .decodeErrors = 1,
                         .decodeErrorDetails = makeWireList<DecodeErrorDetailDto>({{"/bad.jpg", "truncated"}}),
                         .elapsedSeconds = 1.25};
  EngineWireWriter writer;
  writer.writeScanEvent(ScanEventDto::done(summary));
  const auto bytes = writer.bytes();
  EngineWireReader reader(bytes);
  const ScanEventDto event = reader.readScanEvent();
  // asDone is meaningful only for a finished event, so a wrong variant ends the test before the
  // summary is touched.
  ASSERT_TRUE(event.isDone());
  // The summary is borrowed from the event, which has to stay alive for the checks below.
  const ScanSummaryDto& read = event.asDone().summary;
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(read.totalPhotos, 3);
  ASSERT_EQ(read.groups->size(), 1u);
  const GroupDto& group = read.groups->front();
  EXPECT_EQ(group.kind, "exact_duplicate");
  EXPECT_EQ(group.similarity, 0.75);
  // The lists are reached through a pointer, so they are dereferenced to compare photos and not
  // addresses.
  EXPECT_EQ(*group.photos, (std::vector<PhotoDto>{a, b}));
  EXPECT_EQ(*read.screenshots, std::vector<PhotoDto>{b});
  EXPECT_TRUE(read.unusable->empty());
  EXPECT_EQ(*read.ungrouped, std::vector<PhotoDto>{a});
  EXPECT_EQ(*read.decodeErrorDetails, (std::vector<DecodeErrorDetailDto>{{"/bad.jpg", "truncated"}}));
  EXPECT_EQ(read.elapsedSeconds, 1.25);

  // What the application sends, read as the engine reads it.
  ScanOptionsDto options{.blurVarianceThreshold = 80,
                         .tightVisualThreshold = 4,
                         .includeSubfolders = true,
                         .keepCountLarge = 3,
                         .rawJpgPreference = RawJpgPreferenceDto::preferJpg,
                         .forceHydrateCloudFiles = true};
  // The four values lie end to end with no type mark or separator between them. They have to be
  // read in the order they were written: swapping two reads would take one value's count for
  // another's data.
  EngineWireWriter args;
  args.writeI64List({5, 6});
  args.writeScanRootList({{"/r", false}, {"/s", true}});
  args.writeScanOptions(options);
  args.writeStringList({"a", "b"});
  const auto argBytes = args.bytes();
  EngineWireReader argReader(argBytes);
  EXPECT_EQ(argReader.readI64List(), (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(argReader.readScanRootList(), (std::vector<ScanRootDto>{{"/r", false}, {"/s", true}}));
  EXPECT_EQ(argReader.readScanOptions(), options);
  EXPECT_EQ(argReader.readStringList(), (std::vector<std::string>{"a", "b"}));
}

// One row of the table below: the bytes to decode, the single read that must fail on them, and the
// kind of error it must fail with.
struct MalformedCase {
  // This becomes part of the test's name, so it may hold only letters, digits and underscores and
  // must not repeat within the table.
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::function<void(EngineWireReader&)> read;
  // In the table, range covers lengths, counts and enum numbers that do not fit, format covers
  // text that is not valid UTF-8, and unknownVariant covers an event tag that no event has.
  enum class Expect { range, format, unknownVariant } expect;
};

class EngineWireReaderMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(EngineWireReaderMalformedTest, FailsWithItsDecodingError) {
  const auto& c = GetParam();
  // The reader is built over the parameter's own bytes, which outlive it, as the parameter lasts
  // for the whole test.
  EngineWireReader reader(c.bytes);
  switch (c.expect) {
    case MalformedCase::Expect::range:
      EXPECT_THROW(c.read(reader), EngineWireRangeError);
      break;
    case MalformedCase::Expect::format:
      EXPECT_THROW(c.read(reader), EngineWireFormatError);
      break;
    case MalformedCase::Expect::unknownVariant:
      // The catch is written out because the error's text is checked as well as its type, which
      // EXPECT_THROW cannot do. An exception of another type leaves the test body, and the
      // framework reports it as a failure.
      try {
        c.read(reader);
        // Reached only when the read returned normally, since otherwise this case would pass
        // without any error.
        ADD_FAILURE() << "no error";
      } catch (const EngineWireUnknownVariantError& e) {
        EXPECT_STREQ(e.what(), "");
      }
      break;
  }
}

using E = MalformedCase::Expect;
// Numbers sit just past a limit: outcome 3 follows driveNotConnected, which is 2, and the i64 list
// claims two elements, 16 bytes, with eight there. FF FF FF FF is a length of -1 and must not be
// taken as a huge unsigned one. In the text cases C0 80 is an overlong zero, ED A0 80 encodes
// U+D800, F4 90 80 80 encodes U+110000 and E2 82 lacks its third byte. The last photo has 37 zero
// bytes after its path where the remaining fields need 30, so only the FF in the path can fail it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineWireReaderMalformedTest,
    ::testing::Values(MalformedCase{"empty_i64", {}, [](EngineWireReader& r) { r.readI64(); }, E::range},
                      MalformedCase{"short_i32", hexBytes("01 02 03"), [](EngineWireReader& r) { r.readI32(); },
                                    E::range},
                      MalformedCase{"string_longer_than_payload", hexBytes("05 00 00 00 61 62"),
                                    [](EngineWireReader& r) { r.readString(); }, E::range},
                      MalformedCase{"negative_string_length", hexBytes("FF FF FF FF 61"),
                                    [](EngineWireReader& r) { r.readString(); }, E::range},
                      MalformedCase{"negative_bytes_length", hexBytes("FE FF FF FF"),
                                    [](EngineWireReader& r) { r.readBytes(); }, E::range},
                      MalformedCase{"negative_list_count", hexBytes("FF FF FF FF"),
                                    [](EngineWireReader& r) { r.readPhotoList(); }, E::range},
                      MalformedCase{"huge_list_count", hexBytes("FF FF FF 7F 00 00 00 00"),
                                    [](EngineWireReader& r) { r.readGroupList(); }, E::range},
                      MalformedCase{"i64_list_count_beyond_payload", hexBytes("02 00 00 00 01 00 00 00 00 00 00 00"),
                                    [](EngineWireReader& r) { r.readI64List(); }, E::range},
                      MalformedCase{"restore_outcome_3", hexBytes("03 00 00 00"),
                                    [](EngineWireReader& r) { r.readTrashRestoreOutcome(); }, E::range},
                      MalformedCase{"restore_outcome_negative", hexBytes("FF FF FF FF"),
                                    [](EngineWireReader& r) { r.readTrashRestoreOutcome(); }, E::range},
                      MalformedCase{"raw_jpg_preference_4", hexBytes("04 00 00 00"),
                                    [](EngineWireReader& r) { r.readRawJpgPreference(); }, E::range},
                      MalformedCase{"scan_event_tag_2", hexBytes("02 00 00 00"),
                                    [](EngineWireReader& r) { r.readScanEvent(); }, E::unknownVariant},
                      MalformedCase{"lone_continuation_byte", hexBytes("01 00 00 00 80"),
                                    [](EngineWireReader& r) { r.readString(); }, E::format},
                      MalformedCase{"overlong_nul", hexBytes("02 00 00 00 C0 80"),
                                    [](EngineWireReader& r) { r.readString(); }, E::format},
                      MalformedCase{"surrogate", hexBytes("03 00 00 00 ED A0 80"),
                                    [](EngineWireReader& r) { r.readString(); }, E::format},
                      MalformedCase{"above_u10ffff", hexBytes("04 00 00 00 F4 90 80 80"),
                                    [](EngineWireReader& r) { r.readString(); }, E::format},
                      MalformedCase{"truncated_sequence", hexBytes("02 00 00 00 E2 82"),
                                    [](EngineWireReader& r) { r.readString(); }, E::format},
                      MalformedCase{"malformed_photo_path_fails_whole_list",
                                    concat({hexBytes("01 00 00 00 07 00 00 00 00 00 00 00 01 00 00 00 FF"),
                                            std::vector<std::uint8_t>(37, 0)}),
                                    [](EngineWireReader& r) { r.readPhotoList(); }, E::format}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(EngineWireReaderTest, WellFormedMultiByteTextPasses) {
  // "€" (3 bytes), "😀" (4 bytes), U+10FFFF, U+FFFF.
  const auto bytes = hexBytes("0E 00 00 00 E2 82 AC F0 9F 98 80 F4 8F BF BF EF BF BF");
  EngineWireReader reader(bytes);
  EXPECT_EQ(reader.readString(), "\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBF");
}

}  // namespace
}  // namespace zandel
