/*
 * Plays the application's side of the engine: arguments are encoded to wire bytes, dispatched on a
 * numbered port, and the reply is awaited in a map that the post function fills from whichever
 * thread posts. A scan uses two ports, one for the call's own reply and one for its stream of
 * events, and both land in that map under one mutex. Stream messages are read without waiting once
 * the reply is there, so the tests rely on the stream being complete before the call answers. The
 * first byte of a message is its code, and the payload follows from the second byte.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QTemporaryDir>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "dispatch/dispatcher.h"
#include "dispatch/handler_table.h"
#include "photo/image_library.h"
#include "wire/calls/count_kept_photos_call.h"
#include "wire/calls/extract_raw_preview_bytes_call.h"
#include "wire/calls/list_trash_call.h"
#include "wire/calls/recluster_photos_call.h"
#include "wire/calls/reset_kept_photos_call.h"
#include "wire/calls/scan_library_call.h"
#include "wire/calls/set_decision_call.h"
#include "wire/calls/trash_photo_call.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"
#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel::engine {
namespace {

using testing::saveImage;
using testing::syntheticPhoto;
using testing::toPath;

// The tests that pass options start from these values and change only what they are about, so a
// new value here shifts what several tests expect. The four visual thresholds rise in order: 0.15,
// 0.38, 0.82, 0.9.
ScanOptionsDto defaultOptions() {
  ScanOptionsDto options;
  options.blurVarianceThreshold = 75;
  options.tightVisualThreshold = 0.15;
  options.looseVisualThreshold = 0.38;
  options.moderateVisualThreshold = 0.8200000000000001;
  options.nearDuplicateVisualThreshold = 0.9;
  options.includeSubfolders = options.compareAcrossFolders = true;
  options.fileTypes = FileTypeSet::all();
  options.keepCountSmall = 1;
  options.keepCountMedium = 2;
  options.keepCountLarge = 3;
  return options;
}

// The engine's calls as the application makes them: wire arguments in, reply
// messages out through posted ports.
class EngineCallsTest : public ::testing::Test {
 protected:
  // The message is stored before the port is compared, so a refused post still leaves its message
  // in the map. The returned bool is how the engine learns that a port no longer listens.
  EngineCallsTest() {
    poster_.setPostFunction([this](std::int64_t port, const Bytes& message) {
      std::lock_guard lock(mutex_);
      messages_[port].push_back(message);
      changed_.notify_all();
      return closedPort_ != port;
    });
    registerHandlers(dispatcher_);
  }

  // The call's arguments written as the application writes them.
  template <class Call>
  Bytes call(const typename Call::Arguments& arguments) {
    // Each call takes a fresh reply port, so the first message on it can only be this call's
    // answer. The wait has no time limit: a call that is never answered hangs the test. The
    // predicate looks at the map under the lock, so a reply posted before the wait begins is not
    // missed.
    EngineWireWriter writer;
    writeArguments<Call>(writer, arguments);
    const std::int64_t port = nextPort_++;
    dispatcher_.dispatchAsync(static_cast<std::int32_t>(Call::function), port, writer.bytes());
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !messages_[port].empty(); });
    return messages_[port].front();
  }

  // Returns a copy made under the lock, so later posts can't change what a test is looking at. A
  // port that got nothing gives an empty list.
  std::vector<Bytes> streamOf(std::int64_t port) {
    std::lock_guard lock(mutex_);
    return messages_[port];
  }

  // Checks for the success code 0, then reads the number behind it. EXPECT is needed here because
  // the fatal ASSERT macros work only in functions that return void.
  static std::int64_t i64Of(const Bytes& reply) {
    EXPECT_EQ(reply[0], 0);
    return EngineWireReader(reply.data() + 1, reply.size() - 1).readI64();
  }

  // Runs a scan of `folder` on stream port `port` and returns its messages.
  std::vector<Bytes> scan(const std::filesystem::path& folder, std::int64_t port) {
    // The call's own reply is a bare 0 even when the scan itself fails. Failures of the scan are
    // found in the stream that is returned.
    EXPECT_EQ(call<ScanLibraryCall>({.roots = {ScanRootDto{folder.string(), false}},
                                     .options = defaultOptions(),
                                     .streamPort = std::to_string(port)}),
              (Bytes{0}));
    return streamOf(port);
  }

  // Members are built from the top down and destroyed from the bottom up. The data folder is
  // therefore set before the pool and dispatcher exist, and the map, mutex and condition outlive
  // both, as the post function needs them.
  testing::ScopedEngineDataDir data_;
  QTemporaryDir photos_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::int64_t, std::vector<Bytes>> messages_;
  // Reply ports count up from 1000, clear of the stream ports the tests pick (77 to 81, and 7001
  // to 7005). An overlap would mix replies into a stream.
  std::int64_t nextPort_ = 1000;
  // No test uses port -1, so every post is accepted until a test sets this.
  std::int64_t closedPort_ = -1;
  HostPoster poster_;
  ThreadPool pool_{2};
  Dispatcher dispatcher_{poster_, pool_};
};

TEST_F(EngineCallsTest, StoresDecisionsCountsAndResetsKeptPhotos) {
  const auto decide = [&](std::int64_t id, std::optional<std::string> decision) {
    EXPECT_EQ(call<SetDecisionCall>({.photoId = id, .decision = decision}), (Bytes{0}));
  };
  decide(42, "keep");
  decide(43, "keep");
  decide(44, "delete");
  // An empty decision withdraws the earlier one. Of 42 and 43 only 42 stays kept, and 44 was never
  // a keep, so the count is 1. The reset answers with how many it cleared.
  decide(43, std::nullopt);
  EXPECT_EQ(i64Of(call<CountKeptPhotosCall>({})), 1);
  EXPECT_EQ(i64Of(call<ResetKeptPhotosCall>({})), 1);
  EXPECT_EQ(i64Of(call<CountKeptPhotosCall>({})), 0);
}

TEST_F(EngineCallsTest, ScanStreamsProgressThenTheSummaryThenCloses) {
  const auto root = toPath(photos_.path());
  saveImage(syntheticPhoto(1), root / "a.jpg");
  // The same scene at half the size, so the two files differ in bytes and dimensions but must
  // still end up in one group.
  saveImage(syntheticPhoto(1).scaled(320, 240), root / "b.jpg");
  std::ofstream(root / "broken.jpg") << "not a photo";

  const auto messages = scan(root, 77);
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.back(), (Bytes{2})) << "the stream ends with code 2";
  std::vector<std::string> phases;
  std::optional<ScanSummaryDto> summary;
  // The last message is the bare end code without an event, so the loop stops one short of it.
  for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
    ASSERT_EQ(messages[i][0], 0);
    EngineWireReader reader(messages[i].data() + 1, messages[i].size() - 1);
    const ScanEventDto event = reader.readScanEvent();
    // Nothing may be left over after the event, or writer and reader disagree about its layout.
    EXPECT_EQ(reader.remaining(), 0u);
    if (event.isProgress()) {
      EXPECT_FALSE(summary) << "no progress after the summary";
      // Repeats in a row are folded into one entry, so many progress events per phase are fine,
      // while going back to an earlier phase would show up as an extra entry.
      if (phases.empty() || phases.back() != event.asProgress().phase) phases.push_back(event.asProgress().phase);
    } else {
      summary = event.asDone().summary;
    }
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"scanning", "analyzing", "grouping"}));
  ASSERT_TRUE(summary);
  // The broken file counts as a decode error and not as a photo: three files give a total of 2 and
  // one error.
  EXPECT_EQ(summary->totalPhotos, 2);
  ASSERT_EQ(summary->groups->size(), 1u);
  EXPECT_EQ((*summary->groups)[0].kind, "similar");
  EXPECT_EQ(summary->decodeErrors, 1);
  ASSERT_EQ(summary->decodeErrorDetails->size(), 1u);
  EXPECT_EQ(std::filesystem::path((*summary->decodeErrorDetails)[0].path).filename(), "broken.jpg");

  // Regrouping the same photos with other options works from the stored
  // features: the photo files are not needed any more.
  std::vector<std::int64_t> ids;
  for (const auto& photo : *(*summary->groups)[0].photos) ids.push_back(photo.id);
  auto options = defaultOptions();
  // A keep count of 2 covers both photos of the group, and a blur limit of 1e9 puts both below it.
  // Each photo is then expected to be suggested for keeping and marked unusable, so one flag does
  // not rule out the other.
  options.keepCountSmall = 2;
  options.blurVarianceThreshold = 1e9;
  std::filesystem::remove(root / "a.jpg");
  std::filesystem::remove(root / "b.jpg");
  const Bytes reply =
      call<ReclusterPhotosCall>({.photoIds = ids, .roots = {ScanRootDto{root.string(), false}}, .options = options});
  ASSERT_EQ(reply[0], 0);
  EngineWireReader reader(reply.data() + 1, reply.size() - 1);
  const RegroupResultDto regrouped = reader.readRegroupResult();
  ASSERT_EQ(regrouped.groups->size(), 1u);
  for (const auto& photo : *(*regrouped.groups)[0].photos) {
    EXPECT_TRUE(photo.suggestedKeep);
    EXPECT_TRUE(photo.unusable);
  }
}

// A NaN or absurd limit never reaches the grouping: the scan and the
// regrouping refuse it and name the option.
TEST_F(EngineCallsTest, OptionsThatAreNoNumbersOrOutOfRangeAreRefused) {
  struct Case {
    // This is also the text searched for in the error message, so it must match the name the
    // engine reports.
    const char* name;
    void (*spoil)(ScanOptionsDto&);
  };
  const Case cases[] = {
      {"tightVisualThreshold", [](ScanOptionsDto& o) { o.tightVisualThreshold = std::nan(""); }},
      {"looseVisualThreshold", [](ScanOptionsDto& o) { o.looseVisualThreshold = INFINITY; }},
      {"blurVarianceThreshold", [](ScanOptionsDto& o) { o.blurVarianceThreshold = -double(INFINITY); }},
      {"nearDuplicateVisualThreshold", [](ScanOptionsDto& o) { o.nearDuplicateVisualThreshold = 1e300; }},
      {"keepCountMedium", [](ScanOptionsDto& o) { o.keepCountMedium = -1; }},
  };
  std::int64_t port = 7000;
  for (const Case& c : cases) {
    ScanOptionsDto options = defaultOptions();
    c.spoil(options);
    const std::vector<ScanRootDto> roots{ScanRootDto{photos_.path().toStdString(), false}};
    const Bytes reply = call<ReclusterPhotosCall>({.photoIds = {1, 2}, .roots = roots, .options = options});
    ASSERT_EQ(reply[0], static_cast<std::uint8_t>(ReplyCode::declaredError)) << c.name;
    EXPECT_NE(EngineWireReader(reply.data() + 1, reply.size() - 1).readString().find(c.name), std::string::npos);

    // The port is raised before use, so each case has a stream of its own and can't see the error
    // of the case before it. Here the refusal arrives as the last stream message, whereas
    // regrouping gives it as the reply.
    EXPECT_EQ(call<ScanLibraryCall>({.roots = roots, .options = options, .streamPort = std::to_string(++port)}),
              (Bytes{0}));
    const std::vector<Bytes> stream = streamOf(port);
    ASSERT_FALSE(stream.empty()) << c.name;
    EXPECT_EQ(stream.back()[0], static_cast<std::uint8_t>(ReplyCode::declaredError)) << c.name;
  }
}

// The trash list shows a trashed photo by the thumbnail its scan made, which
// must outlive the photo's place in the scanned folder.
TEST_F(EngineCallsTest, TrashedPhotoKeepsTheThumbnailItsScanMade) {
  const auto root = toPath(photos_.path());
  saveImage(syntheticPhoto(3), root / "kept.jpg");
  saveImage(syntheticPhoto(4), root / "gone.jpg");
  // The scan has to come before the trashing, because it makes the thumbnail that the trash entry
  // is expected to point to.
  scan(root, 79);

  // To the application's own trash.
  ASSERT_EQ(call<TrashPhotoCall>({.photo = {.path = (root / "gone.jpg").string()}, .preferSystemTrash = false})[0], 0);

  const Bytes listed = call<ListTrashCall>({});
  ASSERT_EQ(listed[0], 0);
  const auto entries = EngineWireReader(listed.data() + 1, listed.size() - 1).readTrashEntryList();
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(entries[0].thumbnailPath.has_value());
  EXPECT_TRUE(std::filesystem::exists(*entries[0].thumbnailPath));
  EXPECT_FALSE(std::filesystem::exists(root / "gone.jpg"));
}

TEST_F(EngineCallsTest, ScanStopsWhenItsStreamIsClosed) {
  const auto root = toPath(photos_.path());
  for (int i = 0; i < 12; ++i) saveImage(syntheticPhoto(i, 160, 120), root / ("p" + std::to_string(i) + ".jpg"));
  // Only the stream port is closed. The reply port stays open, so the call can still answer 0 and
  // the wait for it ends.
  closedPort_ = 78;
  const auto messages = scan(root, 78);
  EXPECT_EQ(messages.size(), 1u) << "the first refused post ends the scan";
}

TEST_F(EngineCallsTest, WithoutTheImageLibraryEveryScanFailsWithAClearError) {
  const auto root = toPath(photos_.path());
  saveImage(syntheticPhoto(5, 160, 120), root / "a.jpg");
  setImageLibraryProblemForTesting("The image library could not start: no codecs");
  // The problem set above outlives this test unless it is cleared. A destructor does that even
  // when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { setImageLibraryProblemForTesting(std::nullopt); }
  } restore;
  // The second round shows that the failure repeats and is not used up by the first scan. The
  // error is the whole stream: no progress comes before it and no end code after it.
  for (const std::int64_t port : {80, 81}) {
    const auto messages = scan(root, port);
    ASSERT_EQ(messages.size(), 1u) << port;
    ASSERT_EQ(messages[0][0], static_cast<std::uint8_t>(ReplyCode::declaredError));
    EXPECT_EQ(EngineWireReader(messages[0].data() + 1, messages[0].size() - 1).readString(),
              "The image library could not start: no codecs");
  }
  EXPECT_EQ(call<ExtractRawPreviewBytesCall>({.path = (root / "a.cr2").string()})[0],
            static_cast<std::uint8_t>(ReplyCode::declaredError));
}

TEST_F(EngineCallsTest, ScanWithABadPortFailsTheCall) {
  // Without a usable port there is no stream to carry the error, so the call's own reply must
  // report it. The scan helper can't be used here because it expects a reply of 0.
  EXPECT_EQ(call<ScanLibraryCall>({.roots = {}, .options = defaultOptions(), .streamPort = "port"})[0],
            static_cast<std::uint8_t>(ReplyCode::panic));
}

TEST_F(EngineCallsTest, RawPreviewIsJpegBytesOrADeclaredError) {
  std::ofstream(toPath(photos_.path()) / "fake.cr2") << "nothing here";
  const Bytes failure = call<ExtractRawPreviewBytesCall>({.path = (toPath(photos_.path()) / "fake.cr2").string()});
  EXPECT_EQ(failure[0], static_cast<std::uint8_t>(ReplyCode::declaredError));
  EXPECT_FALSE(EngineWireReader(failure.data() + 1, failure.size() - 1).readString().empty());

  const char* fixtures = std::getenv("ZANDEL_PHOTO_FIXTURES");
  // The skip ends the test at this point, so the error case above is checked even where no
  // fixtures are installed.
  if (fixtures == nullptr || !std::filesystem::exists(fixtures)) GTEST_SKIP() << "no photo fixtures";
  const Bytes reply = call<ExtractRawPreviewBytesCall>(
      {.path = (std::filesystem::path(fixtures) / "raw/src-exiv2/Canon-R6-pruned.CR3").string()});
  ASSERT_EQ(reply[0], 0);
  const auto jpeg = EngineWireReader(reply.data() + 1, reply.size() - 1).readBytes();
  ASSERT_GT(jpeg.size(), 1000u);
  // A JPEG file starts with the two marker bytes FF D8.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
}

}  // namespace
}  // namespace zandel::engine
