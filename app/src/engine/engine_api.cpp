/*
 * Carries calls to the engine library and sorts out the replies. A dispatch takes a fresh argument
 * buffer, lets the caller's function fill it and gives it up to the engine with the function
 * number. The reply then arrives at a port or, for a synchronous call, as a return value that has
 * to go back through `freeSyncReply`. `readReplyCode` reads the leading byte for all framings and
 * turns failures into exceptions.
 */
#include "src/engine/engine_api.h"

#include "src/engine/engine_declared_error.h"
#include "src/engine/engine_error.h"
#include "src/engine/engine_library.h"
#include "src/engine/engine_panic.h"
#include "src/engine/engine_reply_error.h"
#include "wire/reply_code.h"

#include <QDebug>
#include <QString>

namespace zandel {
namespace {

QString readMessage(EngineWireReader& reader) { return QString::fromStdString(reader.readString()); }

// Two digits a byte with spaces between, so the bytes 1 and 255 read "01 ff".
QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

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
          // Leaves the inner switch and lands on the throw below, not after the outer switch.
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
  // The switch has no default, so a byte that matches none of its cases ends up here.
  throw EngineReplyError(QStringLiteral("Unsupported engine reply code %1").arg(code).toStdString());
}

// Reached from `decode` when `readReplyCode` returns false, which has a meaning on streams alone.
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
  // Made after the arguments are written, so a writer that throws leaves no port behind. The
  // caller must keep the returned port until the reply has come.
  auto port = std::make_unique<ReplyPort>(ReplyPort::Use::singleReply);
  // Both numbers are read before the call below: the order in which arguments are evaluated is not
  // fixed, and `release` gives the buffer away.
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

// Runs from the destructor of `SyncReplyGuard`, where an escaping exception would end the program,
// so a failure is logged instead. The decoded message points into the reply's bytes, so this must
// come after decoding.
void EngineApi::freeSyncReply(ZandelSyncReply reply) {
  try {
    library_.entry<ZandelFreeSyncReplyFn>(ZANDEL_SYMBOL_FREE_SYNC_REPLY)(reply);
  } catch (const std::exception& e) {
    qWarning() << "engine sync reply not freed:" << e.what();
  }
}

}  // namespace zandel
