// A scan event stream fed by this program instead of the engine: events are
// posted through the host's post function from any thread, as the engine's
// workers post them, and arrive on the UI thread through the same port.
#pragma once

#include <QByteArray>

#include <optional>
#include <stdexcept>

#include "src/engine/engine_api.h"
#include "src/engine/reply_port.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

namespace zandel::bench {

class ScanEventFeed {
 public:
  // A stream whose port this feed posts to.
  static ScanEventStream open(std::int64_t* port) {
    ScanEventStream stream = ScanEventStream::open([](const QByteArray& message) -> std::optional<ScanEventDto> {
      if (!message.isEmpty() && message.at(0) == 2) return std::nullopt;  // end of stream
      const std::vector<std::uint8_t> bytes(message.begin(), message.end());
      EngineWireReader reader(bytes);
      if (reader.readU8() != 0) throw std::runtime_error("scan failed");
      return reader.readScanEvent();
    });
    *port = stream.portId();
    return stream;
  }

  static bool post(std::int64_t port, const ScanEventDto& event) {
    EngineWireWriter w;
    w.writeReplyCode(ReplyCode::ok);
    w.writeScanEvent(event);
    const std::vector<std::uint8_t> bytes = w.bytes();
    const ZandelMessage message{bytes.data(), static_cast<std::int32_t>(bytes.size())};
    return ReplyPort::post(port, &message);
  }

  static bool end(std::int64_t port) {
    const std::uint8_t end = 2;
    const ZandelMessage message{&end, 1};
    return ReplyPort::post(port, &message);
  }
};

}  // namespace zandel::bench
