/*
 * Turns one map from the native side into a folder photo, refusing a key that could not name a
 * file directly in the mirror folder.
 */
#include "services/phone_libraries/folder_photo.h"

#include "services/phone_libraries/library_mirror.h"
#include "services/phone_libraries/library_reply.h"

namespace zandel {

FolderPhoto FolderPhoto::fromMap(const ChannelValue& map) {
  replyMap(map, "a folder photo");
  FolderPhoto photo;
  photo.key = replyText(map, "key");
  // The key is checked before the file facts, so a bad key is the error reported even when those
  // are wrong too.
  if (!LibraryMirror::isPlainName(photo.key)) {
    throw LibraryReplyError(QStringLiteral("the key \"%1\" is not a plain file name").arg(photo.key));
  }
  readFileFacts(map, photo);
  return photo;
}

}  // namespace zandel
