/*
 * Decodes one media store image; its id is an integer, so it needs no check for path separators.
 */
#include "services/phone_libraries/media_store_photo.h"

#include "services/phone_libraries/library_reply.h"

namespace zandel {

MediaStorePhoto MediaStorePhoto::fromMap(const ChannelValue& map) {
  replyMap(map, "a media store photo");
  MediaStorePhoto photo;
  photo.id = replyInt(map, "id");
  readFileFacts(map, photo);
  return photo;
}

}  // namespace zandel
