// The declared calls: what one side writes with a call's records the other
// side reads back whole, and a cut-short buffer fails as a whole.
#include "wire/calls/count_kept_photos_call.h"
#include "wire/calls/extract_raw_preview_bytes_call.h"
#include "wire/calls/list_trash_call.h"
#include "wire/calls/permanently_delete_off_drive_photo_call.h"
#include "wire/calls/recluster_photos_call.h"
#include "wire/calls/remove_trash_entries_call.h"
#include "wire/calls/reset_kept_photos_call.h"
#include "wire/calls/restore_from_trash_call.h"
#include "wire/calls/scan_library_call.h"
#include "wire/calls/set_decision_call.h"
#include "wire/calls/system_trash_available_call.h"
#include "wire/calls/trash_photo_call.h"
#include "zandel_bridge/wire/wire_test_bytes.h"

#include <gtest/gtest.h>

namespace zandel {
namespace {

using testing::hexBytes;
using testing::toHex;

using Bytes = std::vector<std::uint8_t>;

// `value` (a call's arguments or result) is read back as written, and every
// shorter buffer fails as a whole.
template <class T>
void expectComesBack(const T& value) {
  EngineWireWriter writer;
  writeWire(writer, value);
  const Bytes bytes = writer.bytes();
  EngineWireReader reader(bytes);
  // T is named outright because nothing in the reader's argument tells the compiler which type to
  // decode. The check that nothing remains catches a reader that stops early yet happens to
  // rebuild an equal value.
  EXPECT_EQ(readWire<T>(reader), value) << toHex(bytes);
  EXPECT_EQ(reader.remaining(), 0u);
  // Cuts run from the empty buffer up to one byte short of the whole. A value that writes no bytes
  // skips the loop, as it has no shorter form.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    // The full buffer stays in memory behind the shorter length, so the reader has to honour the
    // length it was given. A missing tail must throw rather than be taken as an absent optional or
    // a false flag.
    EngineWireReader shorter(bytes.data(), cut);
    EXPECT_THROW(readWire<T>(shorter), EngineWireRangeError) << "cut at " << cut << " of " << toHex(bytes);
  }
}

// Call cannot be deduced from its nested Arguments type, so each use names the call. In return the
// argument can be a plain braced list.
template <class Call>
void expectArgumentsComeBack(const typename Call::Arguments& arguments) {
  expectComesBack(arguments);
}

template <class Call>
void expectResultComesBack(const typename Call::Result& result) {
  expectComesBack(result);
}

TEST(EngineCallTest, EveryCallsArgumentsComeBackAsWritten) {
  const ScanOptionsDto options{.blurVarianceThreshold = 75.5,
                               .nearDuplicateVisualThreshold = 0.9,
                               .includeSubfolders = true,
                               .fileTypes = {FileType::raw},
                               .keepCountLarge = 3,
                               .rawJpgPreference = RawJpgPreferenceDto::keepBoth,
                               .forceHydrateCloudFiles = true};
  // The second path holds a space and a two-byte UTF-8 letter, so its length has to be counted in
  // bytes, not characters.
  const std::vector<ScanRootDto> roots{{"/a", false}, {"/b \xC3\xA9", true}};

  expectArgumentsComeBack<CountKeptPhotosCall>({});
  expectArgumentsComeBack<ResetKeptPhotosCall>({});
  expectArgumentsComeBack<ListTrashCall>({});
  expectArgumentsComeBack<ExtractRawPreviewBytesCall>({.path = "/r.cr2"});
  expectArgumentsComeBack<SystemTrashAvailableCall>({.path = ""});
  expectArgumentsComeBack<RestoreFromTrashCall>({.entryId = "e1"});
  // The empty id in the middle must survive as an element of its own: three ids go in and three
  // come out.
  expectArgumentsComeBack<RemoveTrashEntriesCall>({.entryIds = {"a", "", "bc"}});
  expectArgumentsComeBack<RemoveTrashEntriesCall>({.entryIds = {}});
  expectArgumentsComeBack<SetDecisionCall>({.photoId = -7, .decision = "delete"});
  expectArgumentsComeBack<SetDecisionCall>({.photoId = 42, .decision = std::nullopt});
  // An id of 1 << 40 does not fit in 32 bits, so narrowing the ids anywhere on the way would show
  // here.
  expectArgumentsComeBack<ReclusterPhotosCall>({.photoIds = {1, 1LL << 40}, .roots = roots, .options = options});
  expectArgumentsComeBack<ReclusterPhotosCall>({.photoIds = {}, .roots = {}, .options = {}});
  expectArgumentsComeBack<ScanLibraryCall>({.roots = roots, .options = options, .streamPort = "123"});
  expectArgumentsComeBack<PermanentlyDeleteOffDrivePhotoCall>({.path = "/x"});
  expectArgumentsComeBack<PermanentlyDeleteOffDrivePhotoCall>(
      {.path = "/x", .modifiedNs = "1700000000123456789", .sizeBytes = 5});
  // A size of 0 that is present and a missing size are different values, as are an empty
  // modification time and a missing one. This call and the next cover both sides of each pair.
  expectArgumentsComeBack<TrashPhotoCall>({.photo = {.path = "/y", .sizeBytes = 0}, .preferSystemTrash = true});
  expectArgumentsComeBack<TrashPhotoCall>(
      {.photo = {.path = "/y", .modifiedNs = "", .sizeBytes = std::nullopt}, .preferSystemTrash = false});
}

// The photo as its scan saw it lies inline in the arguments: path, then the
// optional modification-time text, then the optional size, then the rest.
TEST(EngineCallTest, ThePhotoAsScannedIsReadInPlace) {
  // In order: length 2 and "/x"; marker 01, length 2 and "17"; marker 01 and the eight-byte size
  // 5; then the flag, sent as 02.
  const Bytes bytes = hexBytes("02 00 00 00 2F 78  01 02 00 00 00 31 37  01 05 00 00 00 00 00 00 00  02");
  EngineWireReader reader(bytes);
  const TrashPhotoCall::Arguments arguments = readArguments<TrashPhotoCall>(reader);
  EXPECT_EQ(arguments.photo, (ScannedPhotoDto{.path = "/x", .modifiedNs = "17", .sizeBytes = 5}));
  EXPECT_TRUE(arguments.preferSystemTrash) << "any non-zero byte is true";
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(EngineCallTest, ResultsComeBackAsWritten) {
  expectResultComesBack<CountKeptPhotosCall>(-1);
  expectResultComesBack<ResetKeptPhotosCall>(1LL << 33);
  expectResultComesBack<ExtractRawPreviewBytesCall>({0xFF, 0xD8, 0x00});
  // The second entry's empty braces leave its thumbnail path absent, so the list mixes a present
  // and an absent optional.
  expectResultComesBack<ListTrashCall>({{"e", "/o", "/t", 3, "/th.jpg", true}, {"f", "/p", "/u", 4, {}, false}});
  expectResultComesBack<RestoreFromTrashCall>(TrashRestoreOutcome::gone);
  expectResultComesBack<SystemTrashAvailableCall>(true);
  expectResultComesBack<SystemTrashAvailableCall>(false);
  expectResultComesBack<TrashPhotoCall>({"t1", false, "refused"});
}

}  // namespace
}  // namespace zandel
