// The scan the scripted engine was last asked for: what it was sent, and
// the events the test answers with on its stream.
#pragma once

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "app/src/engine/scripted_engine.h"
#include "services/core/freed_memory.h"
#include "wire/calls/scan_library_call.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"
#include "wire/scan_event_dto.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_root_dto.h"

namespace zandel::testing {

// Holds the decoded request and a plain pointer to the engine, so the engine has to outlive it.
// Copies are handles to the same stream.
class ScriptedScan {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The last scan the engine was asked for.
  static std::optional<ScriptedScan> last(ScriptedEngine& engine) {
    // Searched from the back of a local list, so the latest scan wins even when other calls came
    // after it.
    const std::vector<RecordedCall> calls = engine.calls();
    auto it = std::find_if(calls.rbegin(), calls.rend(), [](const RecordedCall& c) { return isScan(c); });
    if (it == calls.rend()) return std::nullopt;
    const RecordedCall call = *it;
    ScriptedScan scan(engine);
    EngineWireReader reader(call.arguments);
    ScanLibraryCall::Arguments arguments = readArguments<ScanLibraryCall>(reader);
    scan.roots = std::move(arguments.roots);
    scan.options = arguments.options;
    // The stream's port travels as text among the arguments, and stoll throws if it is no number.
    // The reply port comes from the call record instead.
    scan.streamPort = std::stoll(arguments.streamPort);
    scan.dispatchPort = call.replyPort;
    return scan;
  }
  static int scansStarted(ScriptedEngine& engine) {
    int n = 0;
    for (const RecordedCall& call : engine.calls()) n += isScan(call);
    return n;
  }

  bool progress(const std::string& phase, std::int64_t current, std::int64_t total) {
    // The result of the post is passed on, so a test can tell whether the stream still takes
    // events.
    return engine_->post(streamPort, event(ScanEventDto::progress(phase, current, total)));
  }
  bool done(const ScanSummaryDto& summary) { return engine_->post(streamPort, event(ScanEventDto::done(summary))); }
  // The first byte tells the messages apart: the ok code precedes an event, 1 precedes an error
  // text, and 2 stands alone for the end.
  bool end() { return engine_->post(streamPort, Bytes{0x02}); }
  bool fail(const std::string& message) {
    EngineWireWriter w;
    w.writeU8(1);
    w.writeString(message);
    return engine_->post(streamPort, w.bytes());
  }
  static Bytes event(const ScanEventDto& e) {
    EngineWireWriter w;
    w.writeReplyCode(ReplyCode::ok);
    w.writeScanEvent(e);
    return w.bytes();
  }

  static ScanSummaryDto summary(std::int64_t totalPhotos) {
    // Every list is given as an empty one; the fields not named here take their defaults.
    return ScanSummaryDto{.totalPhotos = totalPhotos,
                          .groups = makeWireList<GroupDto>(),
                          .screenshots = makeWireList<PhotoDto>(),
                          .unusable = makeWireList<PhotoDto>(),
                          .ungrouped = makeWireList<PhotoDto>(),
                          .decodeErrorDetails = makeWireList<DecodeErrorDetailDto>()};
  }

  std::vector<ScanRootDto> roots;
  ScanOptionsDto options;
  std::int64_t streamPort = 0;
  std::int64_t dispatchPort = 0;

 private:
  // Private, so a scan can only come from last, which fills in its ports.
  explicit ScriptedScan(ScriptedEngine& engine) : engine_(&engine) {}
  static bool isScan(const RecordedCall& call) {
    return call.functionNumber == static_cast<std::int32_t>(ScanLibraryCall::function);
  }
  ScriptedEngine* engine_;
};

// Counts the host's returns of freed memory while it lives.
class FreedMemoryReturns {
 public:
  FreedMemoryReturns() {
    // The lambda holds this object's address, which is why the class cannot be copied.
    setFreedMemoryReturner([this] { calls_.fetch_add(1); });
  }
  ~FreedMemoryReturns() {
    // The returner is taken away first and the pool drained after, so no return still running can
    // touch calls_ once it is gone.
    setFreedMemoryReturner({});
    QThreadPool::globalInstance()->waitForDone();
  }
  FreedMemoryReturns(const FreedMemoryReturns&) = delete;
  FreedMemoryReturns& operator=(const FreedMemoryReturns&) = delete;
  // Once every return asked for so far has run.
  int count() const {
    // Returns run on the global pool, and a count taken without waiting could miss one.
    QThreadPool::globalInstance()->waitForDone();
    return calls_.load();
  }

 private:
  // Atomic because pool threads add to it.
  std::atomic<int> calls_{0};
};

}  // namespace zandel::testing
