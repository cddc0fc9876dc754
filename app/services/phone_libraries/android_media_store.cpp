/*
 * Copies the images of the Android media store into one flat local folder and maps the copies'
 * paths back to store ids. prepareLibraryCache waits for the mirror's lock, then prepareLocked
 * queries, copies and prunes. Both the id and the modification date are part of a copy's name, so
 * no separate record of source dates is needed: an edit changes the name, and the old copy becomes
 * an orphan. queryReply tells a null answer from an empty one, and only a real answer may lead to
 * pruning. The type and extension tables here also serve the folder tree mirror.
 */
#include "services/phone_libraries/android_media_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "services/phone_libraries/library_reply.h"
#include "services/storage/app_support_root.h"
#include "services/trash/trash_index_lock.h"

namespace zandel {
namespace {

// Serves as the lock's key and for recognising mirror paths, while cacheDirectory builds the
// folder from androidCacheRoot and "media"; both have to keep naming the same place.
const QString kMirrorFolder = QStringLiteral("mediastore_cache/media");

MethodChannel channel() { return MethodChannel(AndroidMediaStore::kChannel); }

}  // namespace

QCoro::Task<QString> AndroidMediaStore::prepareLibraryCache(AppSettings settings, PrepareProgress onProgress) {
  auto locked = LibraryMirror::prepareLock(kMirrorFolder).run([settings, onProgress]() {
    return prepareLocked(settings, onProgress);
  });
  co_return co_await std::move(locked);
}

QCoro::Task<QString> AndroidMediaStore::prepareLocked(AppSettings settings, PrepareProgress onProgress) {
  const std::optional<QList<MediaStorePhoto>> reply = co_await queryReply(mimeTypesFor(settings));
  const QList<MediaStorePhoto> photos = reply.value_or(QList<MediaStorePhoto>());
  const QString folder = co_await cacheDirectory();
  const int total = static_cast<int>(photos.size());
  LibraryMirror::reportProgress(onProgress, 0, total);

  QSet<QString> names;
  int handled = 0;
  for (const MediaStorePhoto& photo : photos) {
    const QString path = cacheFileFor(folder, photo);
    // Added whether or not a copy is needed or succeeds, because pruning goes by this set. If
    // photo 123 changes its date from 456 to 789, "123_789.jpg" is listed and "123_456.jpg" no
    // longer is.
    names.insert(QFileInfo(path).fileName());
    if (LibraryMirror::fileLength(path) != photo.size) {
      // The success flag is not needed: a failed copy leaves the length
      // wrong, and the next preparation copies again.
      // (Arguments built apart: GCC 12 rejects brace lists inside co_await.)
      const ChannelMap arguments{{QStringLiteral("id"), photo.id}, {QStringLiteral("destPath"), path}};
      co_await channel().invokeMethod(QStringLiteral("copyToFile"), arguments);
    }
    LibraryMirror::reportProgress(onProgress, ++handled, total);
  }

  // A null reply says nothing about which photos are gone: keep the mirror.
  if (reply) LibraryMirror::pruneOrphans(folder, names);
  co_return folder;
}

QCoro::Task<QList<MediaStorePhoto>> AndroidMediaStore::queryPhotos(QStringList mimeTypes) {
  co_return (co_await queryReply(std::move(mimeTypes))).value_or(QList<MediaStorePhoto>());
}

QCoro::Task<std::optional<QList<MediaStorePhoto>>> AndroidMediaStore::queryReply(QStringList mimeTypes) {
  // Settings without an enabled format end here with an engaged empty list, which prepareLocked
  // treats as a true answer and prunes by.
  if (mimeTypes.isEmpty()) co_return QList<MediaStorePhoto>();
  const ChannelMap arguments{{QStringLiteral("mimeTypes"), channelList(mimeTypes)}};
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("queryPhotos"), arguments);
  co_return replyList<MediaStorePhoto>(reply, "queryPhotos", &MediaStorePhoto::fromMap);
}

QCoro::Task<std::optional<QByteArray>> AndroidMediaStore::readBytes(qint64 id) {
  const ChannelMap arguments{{QStringLiteral("id"), id}};
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("readBytes"), arguments);
  co_return replyBytes(reply, "readBytes");
}

// True only for an explicit true from the native side; a null or a reply of another kind counts as
// not restored.
QCoro::Task<bool> AndroidMediaStore::requestUntrash(QList<qint64> ids) {
  if (ids.isEmpty()) co_return true;
  ChannelList list;
  for (qint64 id : ids) list.append(id);
  const ChannelMap arguments{{QStringLiteral("ids"), list}};
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("requestUntrash"), arguments);
  co_return reply.isBool() && reply.toBool();
}

// The names here have to match the keys in extensionForMimeType exactly, or the copies of a type
// would be named ".bin". HEIC needs two types, since images of that family are labelled either
// way.
QStringList AndroidMediaStore::mimeTypesFor(const AppSettings& settings) {
  QStringList types;
  const FileTypeSet& enabled = settings.fileTypes;
  if (enabled.contains(FileType::jpeg)) types << QStringLiteral("image/jpeg");
  if (enabled.contains(FileType::png)) types << QStringLiteral("image/png");
  if (enabled.contains(FileType::heic)) types << QStringLiteral("image/heic") << QStringLiteral("image/heif");
  if (enabled.contains(FileType::tiff)) types << QStringLiteral("image/tiff");
  if (enabled.contains(FileType::webp)) types << QStringLiteral("image/webp");
  if (enabled.contains(FileType::bmp)) types << QStringLiteral("image/bmp");
  return types;
}

QString AndroidMediaStore::extensionForMimeType(const QString& mimeType) {
  static const QHash<QString, QString> extensions{
      {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},  {QStringLiteral("image/png"), QStringLiteral("png")},
      {QStringLiteral("image/heic"), QStringLiteral("heic")}, {QStringLiteral("image/heif"), QStringLiteral("heif")},
      {QStringLiteral("image/tiff"), QStringLiteral("tiff")}, {QStringLiteral("image/webp"), QStringLiteral("webp")},
      {QStringLiteral("image/bmp"), QStringLiteral("bmp")},
  };
  return extensions.value(mimeType, QStringLiteral("bin"));
}

QCoro::Task<QString> AndroidMediaStore::cacheDirectory() {
  const QString root = co_await androidCacheRoot();
  co_return LibraryMirror::ensureFolder(QDir(root).filePath(QStringLiteral("media")));
}

// Chained arg calls are sound here because the first two values are plain numbers and cannot bring
// in a new place marker for a later call to fill.
QString AndroidMediaStore::cacheFileFor(const QString& directory, const MediaStorePhoto& photo) {
  return QDir(directory).filePath(
      QStringLiteral("%1_%2.%3").arg(photo.id).arg(photo.dateModified).arg(extensionForMimeType(photo.mimeType)));
}

bool AndroidMediaStore::isMediaStoreCachePath(const QString& path) {
  return LibraryMirror::isInCachedFolder(path, kMirrorFolder);
}

// "123_456.jpg" is cut to "123_456", then to "123". A name without an underscore is parsed whole,
// so "123.jpg" gives 123 too. "_456.jpg" leaves an empty text, and that, like letters or a number
// beyond 64 bits, fails the conversion and gives nothing.
std::optional<qint64> AndroidMediaStore::mediaStoreIdFromCachePath(const QString& path) {
  const QString name = QFileInfo(path).completeBaseName();
  const qsizetype underscore = name.indexOf(u'_');
  bool ok = false;
  const qint64 id = (underscore < 0 ? name : name.left(underscore)).toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return id;
}

}  // namespace zandel
