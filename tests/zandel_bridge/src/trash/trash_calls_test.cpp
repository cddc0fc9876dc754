// The trash calls as the application makes them: wire arguments in, reply
// messages out, through the engine's handler table.
#include "trash/trash_calls.h"

#include <chrono>
#include <map>
#include <regex>

#include <gtest/gtest.h>

#include "dispatch/handler_table.h"
#include "photo/content_hash.h"
#include "photo_files.h"
#include "scratch_folder.h"
#include "store/photo_store.h"
#include "trash/file_ops.h"
#include "wire/calls/list_trash_call.h"
#include "wire/calls/permanently_delete_off_drive_photo_call.h"
#include "wire/calls/remove_trash_entries_call.h"
#include "wire/calls/restore_from_trash_call.h"
#include "wire/calls/system_trash_available_call.h"
#include "wire/calls/trash_photo_call.h"
#include "wire/changed_since_scan.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"
#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel::engine::trash {
namespace {

using namespace testing;

class TrashCallsTest : public ::testing::Test {
 protected:
  TrashCallsTest() { registerHandlers(dispatcher); }

  Bytes call(EngineFunction function, const EngineWireWriter& arguments) {
    return dispatcher.run(static_cast<std::int32_t>(function), arguments.bytes());
  }

  // The call's arguments written as the application writes them.
  template <class Call>
  Bytes call(const typename Call::Arguments& arguments) {
    EngineWireWriter writer;
    writeArguments<Call>(writer, arguments);
    return call(Call::function, writer);
  }

  // The payload of an ok reply; the reader reads `reply`, which must outlive it.
  static EngineWireReader payloadOf(const Bytes& reply) {
    EXPECT_FALSE(reply.empty());
    EXPECT_EQ(reply.empty() ? -1 : reply[0], 0) << "not an ok reply";
    return EngineWireReader(reply.data() + 1, reply.size() - 1);
  }

  // A declared error (code 1) and its message.
  static std::string declaredErrorOf(const Bytes& reply) {
    EXPECT_EQ(reply.empty() ? -1 : reply[0], 1) << "not a declared error";
    return reply.empty() ? "" : EngineWireReader(reply.data() + 1, reply.size() - 1).readString();
  }

  // The application's call: the photo's size as the scan saw it, the rest from the scan's record.
  Bytes trashPhotoCall(const fs::path& photo, std::optional<std::int64_t> scannedSize, bool preferSystemTrash) {
    return call<TrashPhotoCall>(
        {.photo = {.path = utf8Of(photo), .sizeBytes = scannedSize}, .preferSystemTrash = preferSystemTrash});
  }

  TrashedPhotoDto trashPhoto(const fs::path& photo, bool preferSystemTrash) {
    const Bytes reply = trashPhotoCall(photo, std::nullopt, preferSystemTrash);
    auto reader = payloadOf(reply);
    TrashedPhotoDto trashed = reader.readTrashedPhoto();
    EXPECT_EQ(reader.remaining(), 0u);
    return trashed;
  }

  std::vector<TrashEntryDto> listTrash() {
    const Bytes reply = call<ListTrashCall>({});
    auto reader = payloadOf(reply);
    auto entries = reader.readTrashEntryList();
    EXPECT_EQ(reader.remaining(), 0u);
    return entries;
  }

  TrashRestoreOutcome restore(const std::string& entryId) {
    const Bytes reply = call<RestoreFromTrashCall>({.entryId = entryId});
    return payloadOf(reply).readTrashRestoreOutcome();
  }

  Bytes permanentlyDelete(const fs::path& photo, std::optional<std::string> modified,
                          std::optional<std::int64_t> size) {
    return call<PermanentlyDeleteOffDrivePhotoCall>({.path = utf8Of(photo), .modifiedNs = modified, .sizeBytes = size});
  }

  // What a scan records of the file as it is now: its size, time and bytes.
  static void recordScan(const fs::path& photo) {
    const FileStamp stamp = *stampOf(photo);
    const auto rows = PhotoStore::shared()->lookup({FileKey{utf8Of(photo), stamp.sizeBytes, stamp.modifiedNs}});
    PhotoStore::Measured measured;
    measured.id = rows.at(0).id;
    measured.contentHash = hashFileContents(photo);
    PhotoStore::shared()->saveMeasures({measured});
  }

  zandel::testing::ScopedEngineDataDir data;
  ScratchFolder scratch;
  HostPoster poster;
  ThreadPool pool{1};
  Dispatcher dispatcher{poster, pool};
};

TEST_F(TrashCallsTest, TrashListRestoreAndPurgeOverTheWire) {
  const fs::path photo = scratch / "photos/IMG_0042.jpg";
  writeBytes(photo, "pixels");
  const std::int64_t before = nowSeconds();

  const TrashedPhotoDto trashed = trashPhoto(photo, false);
  EXPECT_TRUE(std::regex_match(trashed.entryId, std::regex("[0-9a-f]{32}"))) << trashed.entryId;
  EXPECT_FALSE(trashed.systemTrash);
  EXPECT_FALSE(trashed.warning);
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_TRUE(fs::path(listTrash().at(0).trashPath).string().starts_with(data.path().string()))
      << "the application's trash lies in the engine's data folder";

  const std::vector<TrashEntryDto> entries = listTrash();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entryId, trashed.entryId);
  EXPECT_EQ(entries[0].originalPath, utf8Of(photo));
  EXPECT_GE(entries[0].trashedAt, before);
  EXPECT_LE(entries[0].trashedAt, nowSeconds());
  EXPECT_FALSE(entries[0].systemTrash);

  EXPECT_EQ(restore(trashed.entryId), TrashRestoreOutcome::restored);
  EXPECT_TRUE(holds(photo, "pixels"));

  const TrashedPhotoDto again = trashPhoto(photo, false);
  EXPECT_EQ(call<RemoveTrashEntriesCall>({.entryIds = {again.entryId, "no-such-entry"}}), (Bytes{0}));
  EXPECT_TRUE(listTrash().empty());
  EXPECT_EQ(restore(again.entryId), TrashRestoreOutcome::gone);
}

TEST_F(TrashCallsTest, PreferredSystemTrashTakesThePhoto) {
  const fs::path photo = scratch / "a.jpg";
  writeBytes(photo, "pixels");
  EXPECT_EQ(call<SystemTrashAvailableCall>({.path = utf8Of(photo)}), (Bytes{0, 1}));

  const TrashedPhotoDto trashed = trashPhoto(photo, true);
  EXPECT_TRUE(trashed.systemTrash);
  const std::vector<TrashEntryDto> entries = listTrash();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].systemTrash);
  EXPECT_TRUE(holds(entries[0].trashPath, "pixels"));
  EXPECT_EQ(fs::path(entries[0].trashPath).parent_path().filename(), "files");
  EXPECT_EQ(restore(trashed.entryId), TrashRestoreOutcome::restored);
}

TEST_F(TrashCallsTest, FailuresComeBackAsTheirMessage) {
  const std::string missing = utf8Of(scratch / "missing.jpg");
  EXPECT_NE(
      declaredErrorOf(call<TrashPhotoCall>({.photo = {.path = missing}, .preferSystemTrash = true})).find(missing),
      std::string::npos);
  EXPECT_NE(declaredErrorOf(call<PermanentlyDeleteOffDrivePhotoCall>({.path = missing})).find(missing),
            std::string::npos);

  EXPECT_TRUE(listTrash().empty());
  EXPECT_EQ(restore("no-such-entry"), TrashRestoreOutcome::gone);

  // A restore that cannot put the photo back (a file now stands where its
  // folder was) is a declared failure, not an engine crash.
  const fs::path photo = scratch / "album/IMG_0007.jpg";
  writeBytes(photo, "pixels");
  const TrashedPhotoDto trashed = trashPhoto(photo, false);
  fs::remove_all(scratch / "album");
  writeBytes(scratch / "album", "a file");
  EXPECT_NE(declaredErrorOf(call<RestoreFromTrashCall>({.entryId = trashed.entryId})).find("album"), std::string::npos);
}

TEST_F(TrashCallsTest, PermanentDeleteRemovesTheFileTheCallDescribes) {
  writeBytes(scratch / "b.jpg", "pixels");
  const FileStamp stamp = *stampOf(scratch / "b.jpg");
  EXPECT_FALSE(declaredErrorOf(permanentlyDelete(scratch / "b.jpg", std::nullopt, std::nullopt)).empty())
      << "a file nobody scanned is not deleted on its path alone";
  EXPECT_FALSE(
      declaredErrorOf(permanentlyDelete(scratch / "b.jpg", std::to_string(stamp.modifiedNs), stamp.sizeBytes)).empty())
      << "nor on the caller's word without the scan's record of its bytes";
  recordScan(scratch / "b.jpg");
  EXPECT_FALSE(declaredErrorOf(permanentlyDelete(scratch / "b.jpg", std::nullopt, 7)).empty());
  EXPECT_FALSE(declaredErrorOf(permanentlyDelete(scratch / "b.jpg", "soon", stamp.sizeBytes)).empty());
  EXPECT_TRUE(fs::exists(scratch / "b.jpg"));

  EXPECT_EQ(permanentlyDelete(scratch / "b.jpg", std::to_string(stamp.modifiedNs), stamp.sizeBytes), (Bytes{0}));
  EXPECT_FALSE(fs::exists(scratch / "b.jpg"));
  EXPECT_TRUE(listTrash().empty());
}

TEST_F(TrashCallsTest, PermanentDeleteKnowsTheScannedFileFromTheStore) {
  writeBytes(scratch / "c.jpg", "pixels");
  const FileStamp stamp = *stampOf(scratch / "c.jpg");
  // What the scan recorded: the size matches, the time is that of an earlier version.
  (void)PhotoStore::shared()->lookup({FileKey{utf8Of(scratch / "c.jpg"), stamp.sizeBytes, stamp.modifiedNs - 1}});
  EXPECT_FALSE(declaredErrorOf(permanentlyDelete(scratch / "c.jpg", std::nullopt, stamp.sizeBytes)).empty());
  EXPECT_TRUE(fs::exists(scratch / "c.jpg"));
  recordScan(scratch / "c.jpg");
  EXPECT_EQ(permanentlyDelete(scratch / "c.jpg", std::nullopt, stamp.sizeBytes), (Bytes{0}));
  EXPECT_FALSE(fs::exists(scratch / "c.jpg"));
}

// Another file put at a photo's place after the scan: trashing checks its size
// and time, deleting for good its bytes too, and the refusal names the photo
// in the words the application recognises.
TEST_F(TrashCallsTest, APhotoReplacedSinceTheScanIsRefusedByName) {
  const fs::path photo = scratch / "album/d.jpg";
  writeBytes(photo, "the scanned pixels");
  const FileStamp scanned = *stampOf(photo);
  recordScan(photo);
  const auto replace = [&](const std::string& bytes, std::chrono::nanoseconds later) {
    writeBytes(scratch / "new.jpg", bytes);
    fs::last_write_time(scratch / "new.jpg", fs::file_time_type(std::chrono::nanoseconds(scanned.modifiedNs) + later));
    fs::rename(scratch / "new.jpg", photo);
  };
  const auto refusedByName = [&](const std::string& message) {
    return message.find(utf8Of(photo)) != std::string::npos && message.ends_with(std::string(kChangedSinceScanRefusal));
  };

  // The same size, another time: not the photo the person reviewed.
  replace("another picture ..", std::chrono::seconds(5));
  for (const bool system : {false, true}) {
    const std::string refusal = declaredErrorOf(trashPhotoCall(photo, scanned.sizeBytes, system));
    EXPECT_TRUE(refusedByName(refusal)) << refusal;
  }
  // The same size and time, other bytes: trashing cannot tell, deleting for good must.
  replace("another picture ..", std::chrono::nanoseconds(0));
  const std::string refusal = declaredErrorOf(permanentlyDelete(photo, std::nullopt, scanned.sizeBytes));
  EXPECT_TRUE(refusedByName(refusal)) << refusal;
  EXPECT_TRUE(holds(photo, "another picture .."));
  EXPECT_TRUE(listTrash().empty());

  // The scanned photo itself goes.
  replace("the scanned pixels", std::chrono::nanoseconds(0));
  EXPECT_EQ(permanentlyDelete(photo, std::nullopt, scanned.sizeBytes), (Bytes{0}));
  EXPECT_FALSE(fs::exists(photo));
}

// The file at `photo` as a scan finds it now.
StoredPhoto scanned(const fs::path& photo) {
  const FileStamp stamp = *stampOf(photo);
  return PhotoStore::shared()->lookup({FileKey{utf8Of(photo), stamp.sizeBytes, stamp.modifiedNs}}).at(0);
}

// A photo the person brought back, to its place or as a copy at its place, is no pending delete any more; a
// purge clears only the version that went, not another file scanned and decided at its place since.
TEST_F(TrashCallsTest, APhotoLeavingTheTrashTakesItsDeleteDecisionWithIt) {
  enum class Road { restored, copiedBackThenRemoved, removedWhileAnotherFileIsThere };
  for (const Road road : {Road::restored, Road::copiedBackThenRemoved, Road::removedWhileAnotherFileIsThere}) {
    SCOPED_TRACE(static_cast<int>(road));
    const fs::path photo = scratch / ("album/road" + std::to_string(static_cast<int>(road)) + ".jpg");
    writeBytes(photo, "the scanned pixels");
    const auto time = fs::last_write_time(photo);
    PhotoStore::shared()->setDecision(scanned(photo).id, "delete");
    const TrashedPhotoDto trashed = trashPhoto(photo, false);
    std::optional<std::string> expected;
    switch (road) {
      case Road::restored:
        ASSERT_EQ(restore(trashed.entryId), TrashRestoreOutcome::restored);
        break;
      case Road::copiedBackThenRemoved:
        // A restore into a chosen folder that is the photo's own: a copy with the photo's time, then the purge.
        writeBytes(photo, "the scanned pixels");
        fs::last_write_time(photo, time);
        ASSERT_EQ(call<RemoveTrashEntriesCall>({.entryIds = {trashed.entryId}}), (Bytes{0}));
        break;
      case Road::removedWhileAnotherFileIsThere:
        writeBytes(photo, "another picture, kept");
        PhotoStore::shared()->setDecision(scanned(photo).id, "keep");
        ASSERT_EQ(call<RemoveTrashEntriesCall>({.entryIds = {trashed.entryId}}), (Bytes{0}));
        expected = "keep";
        break;
    }
    EXPECT_EQ(scanned(photo).decision, expected);
  }
}

// Names that are no UTF-8 (a copy's, a recorded place's, an entry folder's) found in the trash: the list stays
// readable to the application's strict reader, every entry is listed, each copy can be read at the path the
// list gives (to restore it into a folder), and a photo with a known place goes back to its own bytes' name.
TEST_F(TrashCallsTest, OddNamesNeverFailTheList) {
  const fs::path files = data.path() / "trash/files";
  const std::string oddCopy = "00000000000000000000000000000001";
  const std::string oddPlace = "00000000000000000000000000000002";
  writeBytes(files / oddCopy / "IMG_\xff\xfe.jpg", "odd copy");
  const fs::path latin1 = scratch / "photos/caf\xe9.jpg";
  const fs::path plain = scratch / "photos/q.jpg";
  const auto recorded = [](const fs::path& original) {
    return "zandel trash entry 1\noriginal=" + utf8Of(original) +
           "\nvolume=\ntrashed_at=1\nsize=8\nmodified_ns=0\nsystem_trash=0\ntrash_path=\ninfo_path=\n";
  };
  writeBytes(files / oddPlace / "p.jpg", "odd place");
  writeBytes(files / oddPlace / ".zandel-entry", recorded(latin1));
  writeBytes(files / "\xff\xfe" / "q.jpg", "odd folder");
  writeBytes(files / "\xff\xfe" / ".zandel-entry", recorded(plain));
  writeBytes(scratch / "r.jpg", "plain photo");
  trashPhoto(scratch / "r.jpg", false);

  const std::vector<TrashEntryDto> entries = listTrash();
  ASSERT_EQ(entries.size(), 4u);
  std::map<std::string, TrashEntryDto> byBytes;
  for (const TrashEntryDto& entry : entries) byBytes[readBytes(entry.trashPath)] = entry;
  ASSERT_EQ(byBytes.size(), 4u) << "every copy is read at the path listed";
  EXPECT_EQ(byBytes["odd copy"].entryId, oddCopy);
  EXPECT_EQ(byBytes["odd copy"].originalPath, "IMG_\uFFFD\uFFFD.jpg");
  EXPECT_EQ(byBytes["odd place"].originalPath, utf8Of(scratch / "photos/caf\uFFFD.jpg"));
  EXPECT_EQ(byBytes["odd folder"].originalPath, utf8Of(plain));
  EXPECT_TRUE(std::regex_match(byBytes["odd folder"].entryId, std::regex("[0-9a-f]{32}")));

  EXPECT_EQ(restore(oddPlace), TrashRestoreOutcome::restored);
  EXPECT_TRUE(holds(latin1, "odd place"));
  EXPECT_EQ(restore(byBytes["odd folder"].entryId), TrashRestoreOutcome::restored);
  EXPECT_TRUE(holds(plain, "odd folder"));
  EXPECT_EQ(restore(oddCopy), TrashRestoreOutcome::driveNotConnected) << "no place: into a folder the person picks";
  EXPECT_EQ(listTrash().size(), 2u);
}

TEST_F(TrashCallsTest, SystemTrashAvailabilityAnswersNoToAnyProblem) {
  EXPECT_EQ(call<SystemTrashAvailableCall>({.path = utf8Of(scratch / "missing.jpg")}), (Bytes{0, 0}));
  EXPECT_EQ(call(EngineFunction::systemTrashAvailable, EngineWireWriter()), (Bytes{0, 0})) << "no argument at all";
}

}  // namespace
}  // namespace zandel::engine::trash
