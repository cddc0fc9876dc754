// One image of the Android media store as the native side reports it.
#pragma once

#include <QString>

#include "services/platform/method_channel.h"

namespace zandel {

struct MediaStorePhoto {
  qint64 id = 0;  // the media store id
  QString mimeType;
  qint64 size = 0;          // bytes
  qint64 dateModified = 0;  // the platform's stamp; only part of the mirror file name

  // "id", "size" and "dateModified" are required integers; "mimeType"
  // (default "application/octet-stream") and "displayName" optional texts.
  // Fails with LibraryReplyError.
  static MediaStorePhoto fromMap(const ChannelValue& map);

  friend bool operator==(const MediaStorePhoto&, const MediaStorePhoto&) = default;
};

}  // namespace zandel
