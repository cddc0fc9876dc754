#include "calls/engine_calls.h"

#include <charconv>
#include <stdexcept>

#include "calls/wire_mapping.h"
#include "engine_paths.h"
#include "photo/photo_decoder.h"
#include "scan/scan_job.h"
#include "store/photo_store.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

namespace zandel::engine {

namespace {

EngineWireReader readerOf(std::span<const std::uint8_t> arguments) {
  return EngineWireReader(arguments.data(), arguments.size());
}

Bytes i64Payload(std::int64_t value) {
  EngineWireWriter writer;
  writer.writeI64(value);
  return writer.bytes();
}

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
  writer.writeScanEvent(event);
  return writer.bytes();
}

}  // namespace

Bytes countKeptPhotosCall(std::span<const std::uint8_t>, CallContext&) {
  return i64Payload(PhotoStore::shared()->countKept());
}

Bytes resetKeptPhotosCall(std::span<const std::uint8_t>, CallContext&) {
  return i64Payload(PhotoStore::shared()->resetKept());
}

Bytes setDecisionCall(std::span<const std::uint8_t> arguments, CallContext&) {
  auto reader = readerOf(arguments);
  const std::int64_t photoId = reader.readI64();
  const std::optional<std::string> decision = reader.readOptionalString();
  PhotoStore::shared()->setDecision(photoId, decision);
  return {};
}

Bytes extractRawPreviewCall(std::span<const std::uint8_t> arguments, CallContext&) {
  auto reader = readerOf(arguments);
  const std::string path = reader.readString();
  const Bytes jpeg = rawPreviewJpeg(pathFromUtf8(path));
  EngineWireWriter writer;
  writer.writeBytes(jpeg);
  return writer.bytes();
}

Bytes reclusterPhotosCall(std::span<const std::uint8_t> arguments, CallContext&) {
  auto reader = readerOf(arguments);
  const std::vector<std::int64_t> ids = reader.readI64List();
  const std::vector<ScanRootDto> roots = reader.readScanRootList();
  const ScanOptionsDto options = reader.readScanOptions();
  const GroupingReport report =
      regroupStoredPhotos(ids, toScanRoots(roots), toGroupingSettings(options), *PhotoStore::shared());
  EngineWireWriter writer;
  writer.writeRegroupResult(toRegroupDto(report));
  return writer.bytes();
}

Bytes scanLibraryCall(std::span<const std::uint8_t> arguments, CallContext& context) {
  auto reader = readerOf(arguments);
  const std::vector<ScanRootDto> roots = reader.readScanRootList();
  const ScanOptionsDto options = reader.readScanOptions();
  const std::int64_t port = parsePort(reader.readString());
  HostPoster& poster = context.poster;
  try {
    ScanRequest request = toScanSetup(roots, options);
    request.excludedFolders.push_back(engineDataDir());
    const std::shared_ptr<PhotoStore> store = PhotoStore::shared();
    ScanJob job(std::move(request), *store, engineCacheDir() / "thumbnails");
    // A refused post means nobody listens any more: the job stops.
    const auto report = job.run([&](const ScanProgress& progress) {
      return poster.post(port, eventMessage(ScanEventDto::progress(progress.phase, progress.current, progress.total)));
    });
    if (report && poster.post(port, eventMessage(ScanEventDto::done(toSummaryDto(*report))))) {
      poster.post(port, makeReply(ReplyCode::streamClosed));
    }
  } catch (const std::exception& error) {
    poster.post(port, makeTextReply(ReplyCode::declaredError, error.what()));
  }
  return {};
}

}  // namespace zandel::engine
