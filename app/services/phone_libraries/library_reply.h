// Strict reads of the replies of the phone photo-library channels. A reply
// that breaks its shape fails with LibraryReplyError, naming what was wrong.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

#include "services/platform/method_channel.h"

namespace zandel {

class LibraryReplyError : public std::runtime_error {
 public:
  explicit LibraryReplyError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The value of a map item; fails when the item is not a map.
const ChannelMap& replyMap(const ChannelValue& item, const char* what);
// A required integer or text: fails when missing, null or of another type.
qint64 replyInt(const ChannelValue& map, const char* key);
QString replyText(const ChannelValue& map, const char* key);
// An optional integer or text: absent when missing or null, fails on another type.
std::optional<qint64> optionalReplyInt(const ChannelValue& map, const char* key);
std::optional<QString> optionalReplyText(const ChannelValue& map, const char* key);
// A byte array or absent (null); fails on another type.
std::optional<QByteArray> replyBytes(const ChannelValue& reply, const char* method);

// The file facts both Android libraries give of a photo, read into its
// `mimeType`, `size` and `dateModified`: "mimeType" (default
// "application/octet-stream") and "displayName" (checked, not kept) optional
// texts, "size" and "dateModified" required integers.
template <typename Photo>
void readFileFacts(const ChannelValue& map, Photo& photo) {
  photo.mimeType = optionalReplyText(map, "mimeType").value_or(QStringLiteral("application/octet-stream"));
  optionalReplyText(map, "displayName");
  photo.size = replyInt(map, "size");
  photo.dateModified = replyInt(map, "dateModified");
}

// Each item of a list reply decoded with `decode`. Absent when the reply is
// null; fails when it is another type or an item fails.
template <typename T>
std::optional<QList<T>> replyList(const ChannelValue& reply, const char* method,
                                  const std::function<T(const ChannelValue&)>& decode) {
  if (reply.isNull()) return std::nullopt;
  if (!reply.isList()) throw LibraryReplyError(QStringLiteral("%1: the reply is not a list").arg(method));
  QList<T> items;
  items.reserve(reply.toList().size());
  for (const ChannelValue& item : reply.toList()) items.append(decode(item));
  return items;
}

}  // namespace zandel
