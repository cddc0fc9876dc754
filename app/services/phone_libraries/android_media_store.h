// The Android media store as a folder the engine can scan: every image of
// the enabled formats is mirrored into "mediastore_cache/media", named
// "<id>_<dateModified>.<ext>" so that an unchanged image is never copied
// twice and an edited one gets a new copy. Native side: channel
// "zandel/media_store" (not present on the desktop).
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "services/settings/app_settings.h"
#include "services/phone_libraries/library_mirror.h"
#include "services/phone_libraries/media_store_photo.h"

namespace zandel {

class AndroidMediaStore {
 public:
  static inline const QString kChannel = QStringLiteral("zandel/media_store");

  // Mirrors the media store and gives the mirror folder. Progress is
  // reported with 0 handled first, then after each photo. A channel failure
  // ends the preparation: copies made stay, nothing is pruned. Two
  // preparations never run at once; the second waits for the first.
  static QCoro::Task<QString> prepareLibraryCache(AppSettings settings, PrepareProgress onProgress);

  // An empty list of types gives no photos without asking.
  static QCoro::Task<QList<MediaStorePhoto>> queryPhotos(QStringList mimeTypes);
  static QCoro::Task<std::optional<QByteArray>> readBytes(qint64 id);
  // Takes images out of the platform's trash; an empty list is done at once.
  static QCoro::Task<bool> requestUntrash(QList<qint64> ids);

  static QStringList mimeTypesFor(const AppSettings& settings);
  // "bin" for a type outside the table (exact comparison).
  static QString extensionForMimeType(const QString& mimeType);

  // "<support>/mediastore_cache/media", created when missing.
  static QCoro::Task<QString> cacheDirectory();
  static QString cacheFileFor(const QString& directory, const MediaStorePhoto& photo);

  static bool isMediaStoreCachePath(const QString& path);
  // 123 for ".../123_456.jpg"; absent when the name does not start with an integer.
  static std::optional<qint64> mediaStoreIdFromCachePath(const QString& path);

 private:
  // Absent when the native side answered null.
  static QCoro::Task<std::optional<QList<MediaStorePhoto>>> queryReply(QStringList mimeTypes);
  static QCoro::Task<QString> prepareLocked(AppSettings settings, PrepareProgress onProgress);
};

}  // namespace zandel
