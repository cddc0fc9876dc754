/*
 * Decodes one library asset, requiring only its id and giving the other fields fallbacks when they
 * are absent.
 */
#include "services/phone_libraries/macos_photo.h"

#include "services/phone_libraries/apple_photo_library.h"
#include "services/phone_libraries/library_mirror.h"
#include "services/phone_libraries/library_reply.h"

namespace zandel {

MacosPhoto MacosPhoto::fromMap(const ChannelValue& map) {
  replyMap(map, "a library asset");
  MacosPhoto photo;
  photo.id = replyText(map, "id");
  // The encoded id is tested, not the raw one, since a raw id may hold "/" and only the encoded
  // form becomes a file name.
  if (!LibraryMirror::isPlainName(ApplePhotoLibrary::encodeIdentifier(photo.id))) {
    throw LibraryReplyError(QStringLiteral("the asset id \"%1\" does not give a plain file name").arg(photo.id));
  }
  photo.filename = optionalReplyText(map, "filename").value_or(QString());
  photo.uti = optionalReplyText(map, "uti").value_or(QString());
  photo.size = optionalReplyInt(map, "size").value_or(0);
  // Stays absent rather than becoming 0, so an unknown stamp cannot pass for a real one.
  photo.modified = optionalReplyInt(map, "modified");
  return photo;
}

}  // namespace zandel
