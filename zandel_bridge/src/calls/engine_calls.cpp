/*
 * Runs the engine calls for scanning, regrouping, keep decisions and RAW previews on top of the
 * shared photo store. Most handlers convert their arguments, make one call and return the result.
 * scanLibrary instead answers through a second port, posting progress while the job runs, then the
 * summary and a closing message.
 */
#include "calls/engine_calls.h"

#include <charconv>
#include <stdexcept>

#include "calls/wire_mapping.h"
#include "engine_paths.h"
#include "photo/photo_decoder.h"
#include "scan/scan_job.h"
#include "store/photo_store.h"
#include "wire/calls/scan_library_call.h"
#include "wire/engine_wire_writer.h"
#include "wire/wire_codec.h"

namespace zandel::engine {

namespace {

// The whole text must be one decimal number that fits 64 bits: "42" gives 42, while "42x", " 42"
// and an empty text throw.
std::int64_t parsePort(const std::string& text) {
  std::int64_t port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw std::runtime_error("Invalid stream port \"" + text + "\"");
  }
  return port;
}

Bytes eventMessage(const ScanEventDto& event) {
  EngineWireWriter writer;
  writer.writeReplyCode(ReplyCode::ok);
  writeWire<ScanLibraryCall::Event>(writer, event);
  return writer.bytes();
}

}  // namespace

std::int64_t countKeptPhotos(const NoArguments&, CallContext&) { return PhotoStore::shared()->countKept(); }

std::int64_t resetKeptPhotos(const NoArguments&, CallContext&) { return PhotoStore::shared()->resetKept(); }

void setDecision(const SetDecisionCall::Arguments& arguments, CallContext&) {
  PhotoStore::shared()->setDecision(arguments.photoId, arguments.decision);
}

std::vector<std::uint8_t> extractRawPreviewBytes(const ExtractRawPreviewBytesCall::Arguments& arguments, CallContext&) {
  return rawPreviewJpeg(pathFromUtf8(arguments.path));
}

RegroupResultDto reclusterPhotos(const ReclusterPhotosCall::Arguments& arguments, CallContext&) {
  // Bad options throw while these arguments are being built, before regrouping starts.
  const GroupingReport report = regroupStoredPhotos(arguments.photoIds, toScanRoots(arguments.roots),
                                                    toGroupingSettings(arguments.options), *PhotoStore::shared());
  return toRegroupDto(report);
}

void scanLibrary(const ScanLibraryCall::Arguments& arguments, CallContext& context) {
  // Parsed outside the try: without a valid port there is no stream to post the error to, so the
  // exception goes to the caller.
  const std::int64_t port = parsePort(arguments.streamPort);
  HostPoster& poster = context.poster;
  try {
    ScanRequest request = toScanSetup(arguments.roots, arguments.options);
    request.excludedFolders.push_back(engineDataDir());
    // The job gets a plain reference, so this pointer keeps the store alive until the run ends.
    const std::shared_ptr<PhotoStore> store = PhotoStore::shared();
    ScanJob job(std::move(request), *store, engineCacheDir() / "thumbnails");
    // A refused post means nobody listens any more: the job stops.
    const auto report = job.run([&](const ScanProgress& progress) {
      return poster.post(port, eventMessage(ScanEventDto::progress(progress.phase, progress.current, progress.total)));
    });
    // Order matters: the summary goes first, and the stream is closed only if it was accepted.
    // Without a report neither is posted.
    if (report && poster.post(port, eventMessage(ScanEventDto::done(toSummaryDto(*report))))) {
      poster.post(port, makeReply(ReplyCode::streamClosed));
    }
  } catch (const std::exception& error) {
    // This message itself ends the stream, so no streamClosed follows it.
    poster.post(port, makeTextReply(ReplyCode::declaredError, error.what()));
  }
}

}  // namespace zandel::engine
