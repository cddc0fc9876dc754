/*
 * Builds replies in two ways: an already encoded payload is copied behind its code byte, while
 * text goes through the wire writer, which encodes the string itself.
 */
#include "dispatch/reply.h"

#include "wire/engine_wire_writer.h"
#include "wire/utf8.h"

namespace zandel::engine {

Bytes makeReply(ReplyCode code, std::span<const std::uint8_t> payload) {
  Bytes reply;
  reply.reserve(payload.size() + 1);
  reply.push_back(static_cast<std::uint8_t>(code));
  reply.insert(reply.end(), payload.begin(), payload.end());
  return reply;
}

Bytes makeTextReply(ReplyCode code, std::string_view text) {
  EngineWireWriter writer;
  writer.writeReplyCode(code);
  writer.writeString(toValidUtf8(text));
  return writer.bytes();
}

}  // namespace zandel::engine
