// The Apple photo library as a folder the engine can scan: every asset of
// the enabled formats is copied, in batches, into "photos_cache/library" as
// "<encoded id>.<ext>". Native side: channel "zandel/photo_library" (not
// present on the desktop).
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "services/settings/app_settings.h"
#include "services/phone_libraries/library_mirror.h"
#include "services/phone_libraries/macos_photo.h"
#include "services/phone_libraries/photo_access_status.h"

namespace zandel {

class ApplePhotoLibrary {
 public:
  static inline const QString kChannel = QStringLiteral("zandel/photo_library");
  static constexpr int kBatchSize = 32;

  static QCoro::Task<PhotoAccessStatus> authorizationStatus();
  static QCoro::Task<PhotoAccessStatus> requestAccess();
  static QCoro::Task<QList<MacosPhoto>> queryPhotos();

  struct PrepareCallbacks {
    // Asked before each batch; a cancel takes effect between batches.
    std::function<bool()> isCancelled;
    // Assets left uncopied because they live only in the cloud, and their bytes.
    std::function<void(int count, qint64 bytes)> onCloudOnly;
    // Assets to copy, and those that failed.
    std::function<void(int total, int failed)> onReadResult;
    PrepareProgress onProgress;
  };

  // Copies every allowed asset into the mirror folder in batches of 32 and
  // gives the folder. After the batches (also after a cancel) it reports the
  // read result, then the cloud-only count, then prunes copies whose asset is
  // gone. An asset whose stamp changed since its copy was made has that copy
  // removed first, so that the native side cannot keep it. A channel failure
  // ends the preparation: copies made stay, no callback or pruning runs. Two
  // preparations never run at once.
  static QCoro::Task<QString> prepareLibraryCache(AppSettings settings, bool allowNetwork, PrepareCallbacks callbacks);

  static QCoro::Task<std::optional<QByteArray>> readBytes(QString id);

  // "<support>/photos_cache/library", created when missing.
  static QCoro::Task<QString> cacheDirectory();
  static QString cacheFileFor(const QString& directory, const MacosPhoto& photo);
  // By uniform type identifier, else the file name's extension, else "jpg".
  static QString extensionFor(const MacosPhoto& photo);
  static QString encodeIdentifier(const QString& id);
  static QString decodeIdentifier(const QString& name);

  static bool isPhotoLibraryCachePath(const QString& path);
  // The decoded asset id; absent when the name holds no "_".
  static std::optional<QString> assetIdFromCachePath(const QString& path);

 private:
  static bool allows(const AppSettings& settings, const MacosPhoto& photo);
  static QCoro::Task<std::optional<QList<MacosPhoto>>> queryReply();
  static QCoro::Task<QString> prepareLocked(AppSettings settings, bool allowNetwork, PrepareCallbacks callbacks);
};

}  // namespace zandel
