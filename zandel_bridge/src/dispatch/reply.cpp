#include "dispatch/reply.h"

#include "text/utf8.h"

namespace zandel::engine {

Bytes makeReply(ReplyCode code, std::span<const std::uint8_t> payload) {
  Bytes reply;
  reply.reserve(payload.size() + 1);
  reply.push_back(static_cast<std::uint8_t>(code));
  reply.insert(reply.end(), payload.begin(), payload.end());
  return reply;
}

Bytes makeTextReply(ReplyCode code, std::string_view text) {
  const std::string valid = toValidUtf8(text);
  const auto length = static_cast<std::uint32_t>(valid.size());
  Bytes reply;
  reply.reserve(valid.size() + 5);
  reply.push_back(static_cast<std::uint8_t>(code));
  for (int shift = 0; shift < 32; shift += 8) reply.push_back(static_cast<std::uint8_t>(length >> shift));
  reply.insert(reply.end(), valid.begin(), valid.end());
  return reply;
}

}  // namespace zandel::engine
