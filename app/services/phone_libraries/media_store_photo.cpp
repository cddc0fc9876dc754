#include "services/phone_libraries/media_store_photo.h"

#include "services/phone_libraries/library_reply.h"

namespace zandel {

MediaStorePhoto MediaStorePhoto::fromMap(const ChannelValue& map) {
  replyMap(map, "a media store photo");
  MediaStorePhoto photo;
  photo.id = replyInt(map, "id");
  photo.mimeType = optionalReplyText(map, "mimeType").value_or(QStringLiteral("application/octet-stream"));
  optionalReplyText(map, "displayName");  // checked, not kept
  photo.size = replyInt(map, "size");
  photo.dateModified = replyInt(map, "dateModified");
  return photo;
}

}  // namespace zandel
