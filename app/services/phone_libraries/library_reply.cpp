/*
 * Checks the type of each value before converting it, so a malformed native reply becomes a
 * LibraryReplyError rather than a silent default. The required readers treat null as a wrong type;
 * the optional ones and the byte reader turn it into an absent value.
 */
#include "services/phone_libraries/library_reply.h"

namespace zandel {
namespace {

// The optional readers rely on a missing key reading as null here.
ChannelValue field(const ChannelValue& map, const char* key) { return map[QString::fromLatin1(key)]; }

[[noreturn]] void wrongType(const char* key, const char* type) {
  throw LibraryReplyError(QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(type)));
}

}  // namespace

// The reference points into `item`, so it must not outlive it. Callers may also ignore it and use
// the call purely as a shape check.
const ChannelMap& replyMap(const ChannelValue& item, const char* what) {
  if (!item.isMap()) throw LibraryReplyError(QStringLiteral("%1 is not a map").arg(QLatin1String(what)));
  return item.toMap();
}

qint64 replyInt(const ChannelValue& map, const char* key) {
  const ChannelValue value = field(map, key);
  if (!value.isInt()) wrongType(key, "an integer");
  return value.toInt();
}

QString replyText(const ChannelValue& map, const char* key) {
  const ChannelValue value = field(map, key);
  if (!value.isString()) wrongType(key, "a text");
  return value.toString();
}

std::optional<qint64> optionalReplyInt(const ChannelValue& map, const char* key) {
  const ChannelValue value = field(map, key);
  // Null is tested before the type; the other way round, an omitted field would fail the whole
  // item.
  if (value.isNull()) return std::nullopt;
  if (!value.isInt()) wrongType(key, "an integer");
  return value.toInt();
}

std::optional<QString> optionalReplyText(const ChannelValue& map, const char* key) {
  const ChannelValue value = field(map, key);
  if (value.isNull()) return std::nullopt;
  if (!value.isString()) wrongType(key, "a text");
  return value.toString();
}

std::optional<QByteArray> replyBytes(const ChannelValue& reply, const char* method) {
  if (reply.isNull()) return std::nullopt;
  if (!reply.isBytes()) throw LibraryReplyError(QStringLiteral("%1: the reply is not a byte array").arg(method));
  return reply.toBytes();
}

}  // namespace zandel
