#include "src/engine/engine_api.h"

#include "src/engine/engine_declared_error.h"
#include "src/engine/engine_error.h"
#include "src/engine/engine_library.h"
#include "src/engine/engine_panic.h"
#include "src/engine/engine_reply_error.h"
#include "wire/reply_code.h"

#include <QDebug>

namespace zandel {
namespace {

QString readMessage(EngineWireReader& reader) { return QString::fromStdString(reader.readString()); }

QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

void noResult(EngineWireReader&) {}

std::int64_t readI64(EngineWireReader& reader) { return reader.readI64(); }

}  // namespace

EngineApi::EngineApi(EngineLibrary& library) : library_(library) {}

bool EngineApi::readReplyCode(EngineWireReader& reader, const QByteArray& message, ErrorReader errorReader) {
  const std::uint8_t code = reader.readU8();
  switch (static_cast<ReplyCode>(code)) {
    case ReplyCode::ok:
      return true;
    case ReplyCode::declaredError:
      switch (errorReader) {
        case ErrorReader::message:
          throw EngineDeclaredError(readMessage(reader));
        case ErrorReader::engineError:
          throw EngineError(readMessage(reader));
        case ErrorReader::none:
          break;
      }
      throw EngineReplyError(
          QStringLiteral("The engine sent an error reply for a call that declares no error value: %1")
              .arg(hexOf(message))
              .toStdString());
    case ReplyCode::streamClosed:
      return false;
    case ReplyCode::panic:
      throw EnginePanic(readMessage(reader));
  }
  throw EngineReplyError(QStringLiteral("Unsupported engine reply code %1").arg(code).toStdString());
}

void EngineApi::throwStreamClosed() { throw EngineReplyError("The engine closed a stream for a call that has none"); }

std::unique_ptr<EngineWireWriter> EngineApi::newArguments() {
  return std::make_unique<EngineWireWriter>(
      EngineWireWriter::Allocator{library_.entry<ZandelNewArgumentBufferFn>(ZANDEL_SYMBOL_NEW_ARGUMENT_BUFFER),
                                  library_.entry<ZandelGrowArgumentBufferFn>(ZANDEL_SYMBOL_GROW_ARGUMENT_BUFFER)});
}

std::unique_ptr<ReplyPort> EngineApi::dispatchAsync(EngineFunction function, const WriteArguments& writeArguments) {
  auto dispatch = library_.entry<ZandelDispatchFn>(ZANDEL_SYMBOL_DISPATCH);
  std::unique_ptr<EngineWireWriter> arguments = newArguments();
  writeArguments(*arguments);
  auto port = std::make_unique<ReplyPort>(ReplyPort::Use::singleReply);
  const std::int32_t capacity = arguments->capacity();
  const std::int32_t length = arguments->size();
  // From here on the engine owns the buffer.
  dispatch(static_cast<std::int32_t>(function), port->id(), arguments->release(), capacity, length);
  return port;
}

ZandelSyncReply EngineApi::dispatchSync(EngineFunction function, const WriteArguments& writeArguments) {
  try {
    auto dispatch = library_.entry<ZandelDispatchSyncFn>(ZANDEL_SYMBOL_DISPATCH_SYNC);
    std::unique_ptr<EngineWireWriter> arguments = newArguments();
    writeArguments(*arguments);
    const std::int32_t capacity = arguments->capacity();
    const std::int32_t length = arguments->size();
    return dispatch(static_cast<std::int32_t>(function), arguments->release(), capacity, length);
  } catch (const EngineError&) {
    throw;
  } catch (const EnginePanic&) {
    throw;
  } catch (const std::exception& e) {
    // No stack trace is kept: C++ has no portable one before C++23.
    throw EnginePanic(QStringLiteral("EXECUTE_SYNC_ABORT %1").arg(QString::fromUtf8(e.what())));
  }
}

void EngineApi::freeSyncReply(ZandelSyncReply reply) {
  try {
    library_.entry<ZandelFreeSyncReplyFn>(ZANDEL_SYMBOL_FREE_SYNC_REPLY)(reply);
  } catch (const std::exception& e) {
    qWarning() << "engine sync reply not freed:" << e.what();
  }
}

// --- Engine calls ------------------------------------------------------------

QCoro::Task<std::int64_t> EngineApi::countKeptPhotos() {
  return callAsync<std::int64_t>(
      EngineFunction::countKeptPhotos, [](EngineWireWriter&) {}, readI64, ErrorReader::none);
}

QCoro::Task<QByteArray> EngineApi::extractRawPreviewBytes(const QString& path) {
  return callAsync<QByteArray>(
      EngineFunction::extractRawPreviewBytes, [path = path.toStdString()](EngineWireWriter& w) { w.writeString(path); },
      [](EngineWireReader& r) {
        const std::vector<std::uint8_t> bytes = r.readBytes();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
      },
      ErrorReader::message);
}

QCoro::Task<std::vector<TrashEntryDto>> EngineApi::listTrash() {
  return callAsync<std::vector<TrashEntryDto>>(
      EngineFunction::listTrash, [](EngineWireWriter&) {}, [](EngineWireReader& r) { return r.readTrashEntryList(); },
      ErrorReader::none);
}

QCoro::Task<> EngineApi::permanentlyDeleteOffDrivePhoto(const QString& path, std::int64_t scannedSizeBytes) {
  return callAsync<void>(
      EngineFunction::permanentlyDeleteOffDrivePhoto,
      [path = path.toStdString(), scannedSizeBytes](EngineWireWriter& w) {
        w.writeString(path);
        // The modification time is left to the engine's own record of the scan.
        w.writeOptionalString(std::nullopt);
        w.writeOptionalI64(scannedSizeBytes);
      },
      noResult, ErrorReader::message);
}

QCoro::Task<RegroupResultDto> EngineApi::reclusterPhotos(const std::vector<std::int64_t>& photoIds,
                                                         const std::vector<ScanRootDto>& roots,
                                                         const ScanOptionsDto& options) {
  return callAsync<RegroupResultDto>(
      EngineFunction::reclusterPhotos,
      [&](EngineWireWriter& w) {
        w.writeI64List(photoIds);
        w.writeScanRootList(roots);
        w.writeScanOptions(options);
      },
      [](EngineWireReader& r) { return r.readRegroupResult(); }, ErrorReader::none);
}

QCoro::Task<> EngineApi::removeTrashEntries(const QStringList& entryIds) {
  std::vector<std::string> ids;
  ids.reserve(static_cast<std::size_t>(entryIds.size()));
  for (const QString& id : entryIds) ids.push_back(id.toStdString());
  return callAsync<void>(
      EngineFunction::removeTrashEntries, [ids = std::move(ids)](EngineWireWriter& w) { w.writeStringList(ids); },
      noResult, ErrorReader::none);
}

QCoro::Task<std::int64_t> EngineApi::resetKeptPhotos() {
  return callAsync<std::int64_t>(
      EngineFunction::resetKeptPhotos, [](EngineWireWriter&) {}, readI64, ErrorReader::none);
}

QCoro::Task<TrashRestoreOutcome> EngineApi::restoreFromTrash(const QString& entryId) {
  return callAsync<TrashRestoreOutcome>(
      EngineFunction::restoreFromTrash, [id = entryId.toStdString()](EngineWireWriter& w) { w.writeString(id); },
      [](EngineWireReader& r) { return r.readTrashRestoreOutcome(); }, ErrorReader::none);
}

ScanEventStream EngineApi::scanLibrary(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options) {
  return callStream<ScanEventDto>(
      EngineFunction::scanLibrary,
      [&](EngineWireWriter& w) {
        w.writeScanRootList(roots);
        w.writeScanOptions(options);
      },
      [](EngineWireReader& r) { return r.readScanEvent(); });
}

QCoro::Task<> EngineApi::setDecision(std::int64_t photoId, const std::optional<QString>& decision) {
  std::optional<std::string> text;
  if (decision) text = decision->toStdString();
  return callAsync<void>(
      EngineFunction::setDecision,
      [photoId, text = std::move(text)](EngineWireWriter& w) {
        w.writeI64(photoId);
        w.writeOptionalString(text);
      },
      noResult, ErrorReader::none);
}

bool EngineApi::systemTrashAvailable(const QString& path) {
  return callSync<bool>(
      EngineFunction::systemTrashAvailable, [path = path.toStdString()](EngineWireWriter& w) { w.writeString(path); },
      [](EngineWireReader& r) { return r.readBool(); }, ErrorReader::none);
}

QCoro::Task<TrashedPhotoDto> EngineApi::trashPhoto(const QString& path, std::int64_t scannedSizeBytes,
                                                   bool preferSystemTrash) {
  return callAsync<TrashedPhotoDto>(
      EngineFunction::trashPhoto,
      [path = path.toStdString(), scannedSizeBytes, preferSystemTrash](EngineWireWriter& w) {
        w.writeString(path);
        // The modification time is left to the engine's own record of the scan.
        w.writeOptionalString(std::nullopt);
        w.writeOptionalI64(scannedSizeBytes);
        w.writeBool(preferSystemTrash);
      },
      [](EngineWireReader& r) { return r.readTrashedPhoto(); }, ErrorReader::message);
}

}  // namespace zandel
