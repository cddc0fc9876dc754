// One document of a picked Android folder tree as the native side reports it.
#pragma once

#include <QString>

#include "services/platform/method_channel.h"

namespace zandel {

struct FolderPhoto {
  QString key;  // the native side's key; also the base of its mirror file name
  QString mimeType;
  qint64 size = 0;          // bytes
  qint64 dateModified = 0;  // the platform's stamp; tells an edited document from its old copy

  // "key" a required text that names a file inside the mirror folder (no
  // separator, not "." or ".."); "size" and "dateModified" required
  // integers; "mimeType" (default "application/octet-stream") and
  // "displayName" optional texts. Fails with LibraryReplyError.
  static FolderPhoto fromMap(const ChannelValue& map);

  friend bool operator==(const FolderPhoto&, const FolderPhoto&) = default;
};

}  // namespace zandel
