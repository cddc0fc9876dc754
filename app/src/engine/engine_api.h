// The call stub of the engine: runs a declared call (wire/calls/) by writing
// its argument record, dispatching with its function number and turning the
// reply into its result or a failure. The application's routines, one per
// call, are in engine_calls.h.
//
// Failures: a reply with code 3 raises EnginePanic; code 1 raises
// EngineDeclaredError (the bare message) for the calls that declare a string
// error and EngineReplyError for the others; a reply that cannot be decoded
// raises its EngineWireError. On the scan stream code 1 is an EngineError.
#pragma once

#include "src/engine/engine_stream.h"
#include "src/engine/reply_port.h"
#include "wire/calls/scan_library_call.h"
#include "wire/engine_call.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

#include <QByteArray>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zandel {

class EngineLibrary;

using ScanEventStream = EngineStream<ScanLibraryCall::Event>;

class EngineApi {
 public:
  explicit EngineApi(EngineLibrary& library);
  EngineApi(const EngineApi&) = delete;
  EngineApi& operator=(const EngineApi&) = delete;

  // Runs a declared call (wire/calls/) in its framing: an asynchronous call
  // gives a task of its result, the synchronous one its result at once, a
  // stream call its stream at once (the engine starts when it is called).
  template <class Call>
  auto call(typename Call::Arguments arguments) {
    if constexpr (Call::framing == CallFraming::synchronous) {
      return callSync<Call>(arguments);
    } else if constexpr (Call::framing == CallFraming::stream) {
      return callStream<Call>(std::move(arguments));
    } else {
      return callAsync<Call>(std::move(arguments));
    }
  }

  // --- Framing -------------------------------------------------------------
  // How a code-1 reply is read.
  enum class ErrorReader {
    none,         // no declared error: EngineReplyError with the raw reply
    message,      // a string: EngineDeclaredError
    engineError,  // a string: EngineError (the scan stream)
  };
  using WriteArguments = std::function<void(EngineWireWriter&)>;

  // Reads the reply code of `message` and raises what a non-ok code means;
  // returns false for the end of a stream, true for ok (the reader then stands
  // at the payload).
  static bool readReplyCode(EngineWireReader& reader, const QByteArray& message, ErrorReader errorReader);

 private:
  template <class Call>
  static constexpr ErrorReader errorReaderOf() {
    return Call::error == CallError::message ? ErrorReader::message : ErrorReader::none;
  }

  template <class Call>
  QCoro::Task<typename Call::Result> callAsync(typename Call::Arguments arguments) {
    std::unique_ptr<ReplyPort> port =
        dispatchAsync(Call::function, [&](EngineWireWriter& writer) { writeArguments<Call>(writer, arguments); });
    const QByteArray message = co_await qCoro(port.get(), &ReplyPort::received);
    co_return decode<Call>(message);
  }

  template <class Call>
  typename Call::Result callSync(const typename Call::Arguments& arguments) {
    const ZandelSyncReply reply =
        dispatchSync(Call::function, [&](EngineWireWriter& writer) { writeArguments<Call>(writer, arguments); });
    SyncReplyGuard guard{this, reply};
    const QByteArray message = reply.bytes && reply.length > 0
                                   ? QByteArray::fromRawData(reinterpret_cast<const char*>(reply.bytes), reply.length)
                                   : QByteArray();
    return decode<Call>(message);
  }

  // The stream's port number goes last, as decimal digits in a wire string.
  template <class Call>
  EngineStream<typename Call::Event> callStream(typename Call::Arguments arguments) {
    using Event = typename Call::Event;
    auto stream = EngineStream<Event>::open([](const QByteArray& message) -> std::optional<Event> {
      EngineWireReader reader = readerOf(message);
      if (!readReplyCode(reader, message, ErrorReader::engineError)) return std::nullopt;
      return readWire<Event>(reader);
    });
    try {
      arguments.streamPort = std::to_string(stream.portId());
      std::unique_ptr<ReplyPort> port =
          dispatchAsync(Call::function, [&](EngineWireWriter& writer) { writeArguments<Call>(writer, arguments); });
      stream.attachDispatchPort(std::move(port), [](const QByteArray& message) {
        EngineWireReader reader = readerOf(message);
        readReplyCode(reader, message, errorReaderOf<Call>());
      });
    } catch (...) {
      stream.fail(std::current_exception());
    }
    return stream;
  }

  struct SyncReplyGuard {
    EngineApi* api;
    ZandelSyncReply reply;
    ~SyncReplyGuard() { api->freeSyncReply(reply); }
  };

  static EngineWireReader readerOf(const QByteArray& message) {
    return EngineWireReader(reinterpret_cast<const std::uint8_t*>(message.constData()),
                            static_cast<std::size_t>(message.size()));
  }

  template <class Call>
  static typename Call::Result decode(const QByteArray& message) {
    EngineWireReader reader = readerOf(message);
    if (!readReplyCode(reader, message, errorReaderOf<Call>())) throwStreamClosed();
    return readResult<Call>(reader);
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
