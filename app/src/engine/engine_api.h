// The call stubs of the engine: one method per engine function, each writing
// its arguments in wire order, dispatching with its fixed function number and
// turning the reply into a result or a failure.
//
// Failures: a reply with code 3 raises EnginePanic; code 1 raises
// EngineDeclaredError (the bare message) for the calls that declare a string
// error and EngineReplyError for the others; a reply that cannot be decoded
// raises its EngineWireError. On the scan stream code 1 is an EngineError.
#pragma once

#include "src/engine/engine_stream.h"
#include "src/engine/reply_port.h"
#include "wire/engine_function.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

#include <QByteArray>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zandel {

class EngineLibrary;

using ScanEventStream = EngineStream<ScanEventDto>;

class EngineApi {
 public:
  explicit EngineApi(EngineLibrary& library);
  EngineApi(const EngineApi&) = delete;
  EngineApi& operator=(const EngineApi&) = delete;

  // 1: how many photos the engine remembers as kept.
  QCoro::Task<std::int64_t> countKeptPhotos();
  // 4: the preview image stored inside a RAW file. Error: the engine's message.
  QCoro::Task<QByteArray> extractRawPreviewBytes(const QString& path);
  // 8: every entry of the engine's trash index.
  QCoro::Task<std::vector<TrashEntryDto>> listTrash();
  // 9: deletes the photo for good. Error: the engine's message.
  // `scannedSizeBytes` is the photo's size as the scan saw it: the engine deletes only that file.
  QCoro::Task<> permanentlyDeleteOffDrivePhoto(const QString& path, std::int64_t scannedSizeBytes);
  // 10: regroups photos of an earlier scan of `roots` with `options`.
  QCoro::Task<RegroupResultDto> reclusterPhotos(const std::vector<std::int64_t>& photoIds,
                                                const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options);
  // 15: purges trash entries (stored copies and index rows).
  QCoro::Task<> removeTrashEntries(const QStringList& entryIds);
  // 16: forgets every stored "keep"; answers how many.
  QCoro::Task<std::int64_t> resetKeptPhotos();
  // 17: puts a trashed file back.
  QCoro::Task<TrashRestoreOutcome> restoreFromTrash(const QString& entryId);
  // 19: scans the roots; returns at once, the engine starts right away.
  ScanEventStream scanLibrary(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options);
  // 20: stores "keep" or "delete" for the photo, or clears it when absent.
  QCoro::Task<> setDecision(std::int64_t photoId, const std::optional<QString>& decision);
  // 21: whether the operating system's trash takes the file. Blocks the
  // calling (UI) thread until the engine answers.
  bool systemTrashAvailable(const QString& path);
  // 22: moves the photo to a trash. Error: the engine's message.
  // `scannedSizeBytes` is the photo's size as the scan saw it: the engine trashes only that file.
  QCoro::Task<TrashedPhotoDto> trashPhoto(const QString& path, std::int64_t scannedSizeBytes, bool preferSystemTrash);

  // --- Framing -------------------------------------------------------------
  // How a code-1 reply is read.
  enum class ErrorReader {
    none,         // no declared error: EngineReplyError with the raw reply
    message,      // a string: EngineDeclaredError
    engineError,  // a string: EngineError (the scan stream)
  };
  using WriteArguments = std::function<void(EngineWireWriter&)>;
  template <class T>
  using ReadResult = std::function<T(EngineWireReader&)>;

  // Reads the reply code of `message` and raises what a non-ok code means;
  // returns false for the end of a stream, true for ok (the reader then stands
  // at the payload).
  static bool readReplyCode(EngineWireReader& reader, const QByteArray& message, ErrorReader errorReader);

  template <class T>
  QCoro::Task<T> callAsync(EngineFunction function, WriteArguments writeArguments, ReadResult<T> readResult,
                           ErrorReader errorReader) {
    std::unique_ptr<ReplyPort> port = dispatchAsync(function, writeArguments);
    const QByteArray message = co_await qCoro(port.get(), &ReplyPort::received);
    co_return decode(message, readResult, errorReader);
  }

  template <class T>
  T callSync(EngineFunction function, WriteArguments writeArguments, ReadResult<T> readResult,
             ErrorReader errorReader) {
    const ZandelSyncReply reply = dispatchSync(function, writeArguments);
    SyncReplyGuard guard{this, reply};
    const QByteArray message = reply.bytes && reply.length > 0
                                   ? QByteArray::fromRawData(reinterpret_cast<const char*>(reply.bytes), reply.length)
                                   : QByteArray();
    return decode(message, readResult, errorReader);
  }

  // The stream's port number goes last, as decimal digits in a wire string.
  template <class T>
  EngineStream<T> callStream(EngineFunction function, WriteArguments writeArguments, ReadResult<T> readEvent) {
    auto stream = EngineStream<T>::open([readEvent](const QByteArray& message) -> std::optional<T> {
      EngineWireReader reader = readerOf(message);
      if (!readReplyCode(reader, message, ErrorReader::engineError)) return std::nullopt;
      return readEvent(reader);
    });
    try {
      const std::int64_t streamPort = stream.portId();
      std::unique_ptr<ReplyPort> port = dispatchAsync(function, [&](EngineWireWriter& writer) {
        writeArguments(writer);
        writer.writeString(std::to_string(streamPort));
      });
      stream.attachDispatchPort(std::move(port), [](const QByteArray& message) {
        EngineWireReader reader = readerOf(message);
        readReplyCode(reader, message, ErrorReader::none);
      });
    } catch (...) {
      stream.fail(std::current_exception());
    }
    return stream;
  }

 private:
  struct SyncReplyGuard {
    EngineApi* api;
    ZandelSyncReply reply;
    ~SyncReplyGuard() { api->freeSyncReply(reply); }
  };

  static EngineWireReader readerOf(const QByteArray& message) {
    return EngineWireReader(reinterpret_cast<const std::uint8_t*>(message.constData()),
                            static_cast<std::size_t>(message.size()));
  }

  template <class T>
  static T decode(const QByteArray& message, const ReadResult<T>& readResult, ErrorReader errorReader) {
    EngineWireReader reader = readerOf(message);
    if (!readReplyCode(reader, message, errorReader)) throwStreamClosed();
    return readResult(reader);
  }

  [[noreturn]] static void throwStreamClosed();

  // Fills a new argument buffer and hands it to the engine with a new
  // single-reply port.
  std::unique_ptr<ReplyPort> dispatchAsync(EngineFunction function, const WriteArguments& writeArguments);
  ZandelSyncReply dispatchSync(EngineFunction function, const WriteArguments& writeArguments);
  void freeSyncReply(ZandelSyncReply reply);
  std::unique_ptr<EngineWireWriter> newArguments();

  EngineLibrary& library_;
};

}  // namespace zandel
