/*
 * Finds the bytes of a library photo from its mirror path, asking the memory cache first and then
 * the adapter whose path test matches. Bytes from an adapter are stored under the same path, which
 * is how a prefetch makes a later fetch quick. The prefetch runs the ordinary fetch detached and
 * swallows its failures, while a direct fetch passes them on.
 */
#include "services/phone_libraries/library_photo_bytes.h"

#include "services/phone_libraries/android_folder_library_api.h"
#include "services/phone_libraries/android_media_store.h"
#include "services/phone_libraries/apple_photo_library.h"
#include "services/core/async.h"
#include "services/phone_libraries/photo_memory_cache.h"

namespace zandel {
namespace {

// Takes the path by value because the coroutine may still need it after the caller's string is
// gone. A path that matches an adapter but yields no id ends there; the other adapters are not
// tried.
QCoro::Task<std::optional<QByteArray>> readFromLibrary(QString path) {
  if (AndroidMediaStore::isMediaStoreCachePath(path)) {
    const std::optional<qint64> id = AndroidMediaStore::mediaStoreIdFromCachePath(path);
    if (!id) co_return std::nullopt;
    co_return co_await AndroidMediaStore::readBytes(*id);
  }
  if (AndroidFolderLibraryApi::isFolderCachePath(path)) {
    const std::optional<QString> key = AndroidFolderLibraryApi::folderKeyFromCachePath(path);
    if (!key) co_return std::nullopt;
    co_return co_await AndroidFolderLibraryApi::readBytes(*key);
  }
  if (ApplePhotoLibrary::isPhotoLibraryCachePath(path)) {
    const std::optional<QString> id = ApplePhotoLibrary::assetIdFromCachePath(path);
    if (!id) co_return std::nullopt;
    co_return co_await ApplePhotoLibrary::readBytes(*id);
  }
  co_return std::nullopt;
}

QCoro::Task<> prefetchQuietly(PhotoDto photo) {
  try {
    co_await fetchPhotoBytes(std::move(photo));
  } catch (...) {
    // A prefetch is a guess; the view asks again when it needs the photo.
  }
}

}  // namespace

bool isKnownCachePath(const QString& path) {
  return AndroidMediaStore::isMediaStoreCachePath(path) || AndroidFolderLibraryApi::isFolderCachePath(path) ||
         ApplePhotoLibrary::isPhotoLibraryCachePath(path);
}

QCoro::Task<std::optional<QByteArray>> fetchPhotoBytes(PhotoDto photo) {
  const QString key = QString::fromStdString(photo.path);
  PhotoMemoryCache& cache = PhotoMemoryCache::instance();
  if (std::optional<QByteArray> held = cache.take(key)) co_return held;
  std::optional<QByteArray> bytes = co_await readFromLibrary(key);
  // An absent result is not stored, so the next fetch asks the library again.
  if (bytes) cache.store(key, *bytes);
  co_return bytes;
}

void prefetchPhotoBytes(const PhotoDto& photo) {
  const QString path = QString::fromStdString(photo.path);
  // Only finished fetches are seen here: a second prefetch during the first one reads the library
  // again, and the cache then replaces the entry.
  if (!isKnownCachePath(path) || PhotoMemoryCache::instance().contains(path)) return;
  spawnDetached(prefetchQuietly(photo), QStringLiteral("prefetch_photo_bytes"));
}

}  // namespace zandel
