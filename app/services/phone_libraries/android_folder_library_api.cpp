/*
 * Copies the photos of a picked Android document tree into a local mirror folder.
 * prepareFolderCache takes the lock of that folder and hands over to prepareLocked, which queries
 * the native side, copies what is missing or outdated, then saves the source dates and prunes.
 * Those dates are recorded separately because a mirrored file's name carries only the document key
 * and an extension. queryReply keeps a null answer apart from an empty one, and pruning depends on
 * that difference. cacheFileFor and folderKeyFromCachePath are two ends of one naming scheme and
 * have to change together.
 */
#include "services/phone_libraries/android_folder_library_api.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "services/phone_libraries/android_media_store.h"
#include "services/storage/app_support_root.h"
#include "services/phone_libraries/library_reply.h"
#include "services/phone_libraries/mirror_source_stamps.h"
#include "services/trash/trash_index_lock.h"

namespace zandel {
namespace {

const QString kMirrorRoot = QStringLiteral("mediastore_cache/folders");

// The media store mirror talks over this same channel, so the folder methods need names of their
// own, such as "queryFolderPhotos" beside "queryPhotos".
MethodChannel channel() { return MethodChannel(AndroidMediaStore::kChannel); }

}  // namespace

QCoro::Task<QString> AndroidFolderLibraryApi::prepareFolderCache(QString treeUri, AppSettings settings,
                                                                 PrepareProgress onProgress) {
  // Trees whose addresses differ only in punctuation share one folder, and
  // so one lock.
  TrashIndexLock& lock = LibraryMirror::prepareLock(kMirrorRoot + u'/' + folderNameFor(treeUri));
  // The lock covers the whole preparation, since two runs over one folder would overwrite each
  // other's stamps and prune by different sets of names. prepareLocked takes its arguments by
  // value, so its coroutine owns its own copies.
  auto locked = lock.run([treeUri, settings, onProgress]() { return prepareLocked(treeUri, settings, onProgress); });
  co_return co_await std::move(locked);
}

QCoro::Task<QString> AndroidFolderLibraryApi::prepareLocked(QString treeUri, AppSettings settings,
                                                            PrepareProgress onProgress) {
  const std::optional<QList<FolderPhoto>> reply =
      co_await queryReply(treeUri, AndroidMediaStore::mimeTypesFor(settings), settings.includeSubfolders);
  // A null reply becomes an empty list here, so the loop is skipped and the caller still gets a
  // folder; `reply` itself is kept for the check at the end.
  const QList<FolderPhoto> photos = reply.value_or(QList<FolderPhoto>());
  const QString folder = co_await cacheDirectoryFor(treeUri);
  const int total = static_cast<int>(photos.size());
  LibraryMirror::reportProgress(onProgress, 0, total);

  const MirrorSourceStamps::Stamps recorded = MirrorSourceStamps::load(folder);
  // Only documents in this reply enter the new set, so the stamps of vanished documents drop out
  // when it is saved.
  MirrorSourceStamps::Stamps stamps;
  QSet<QString> names;
  int handled = 0;
  for (const FolderPhoto& photo : photos) {
    const QString path = cacheFileFor(folder, photo);
    const QString name = QFileInfo(path).fileName();
    names.insert(name);
    const std::optional<qint64> copiedFrom =
        recorded.contains(name) ? std::optional<qint64>(recorded.value(name)) : std::nullopt;
    // A copy without a recorded stamp is taken as current.
    const bool stale = copiedFrom && *copiedFrom != photo.dateModified;
    // The length alone would miss an edit that leaves the size unchanged: a copy stamped 100 whose
    // document now says 200 is copied again even at equal length.
    if (stale || LibraryMirror::fileLength(path) != photo.size) {
      // (Arguments built apart: GCC 12 rejects brace lists inside co_await.)
      const ChannelMap arguments{{QStringLiteral("key"), photo.key}, {QStringLiteral("destPath"), path}};
      const ChannelValue copied = co_await channel().invokeMethod(QStringLiteral("copyFolderPhotoToFile"), arguments);
      if (copied.isBool() && copied.toBool()) {
        stamps.insert(name, photo.dateModified);
      } else if (copiedFrom) {
        stamps.insert(name, *copiedFrom);  // still stale: copy again next time
      }
    } else {
      stamps.insert(name, photo.dateModified);
    }
    LibraryMirror::reportProgress(onProgress, ++handled, total);
  }

  // A null reply says nothing about which documents are gone: keep the mirror.
  if (reply) {
    MirrorSourceStamps::save(folder, stamps);
    LibraryMirror::pruneOrphans(folder, names);
  }
  co_return folder;
}

QCoro::Task<QList<FolderPhoto>> AndroidFolderLibraryApi::queryPhotos(QString treeUri, QStringList mimeTypes,
                                                                     bool includeSubfolders) {
  co_return (co_await queryReply(std::move(treeUri), std::move(mimeTypes), includeSubfolders))
      .value_or(QList<FolderPhoto>());
}

QCoro::Task<std::optional<QList<FolderPhoto>>> AndroidFolderLibraryApi::queryReply(QString treeUri,
                                                                                   QStringList mimeTypes,
                                                                                   bool includeSubfolders) {
  // With no format enabled this is a real, empty answer and not a null one, so prepareLocked goes
  // on to prune against an empty set of names.
  if (mimeTypes.isEmpty()) co_return QList<FolderPhoto>();
  const ChannelMap arguments{{QStringLiteral("treeUri"), treeUri},
                             {QStringLiteral("mimeTypes"), channelList(mimeTypes)},
                             {QStringLiteral("includeSubfolders"), includeSubfolders}};
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("queryFolderPhotos"), arguments);
  co_return replyList<FolderPhoto>(reply, "queryFolderPhotos", &FolderPhoto::fromMap);
}

QCoro::Task<std::optional<QByteArray>> AndroidFolderLibraryApi::readBytes(QString key) {
  const ChannelMap arguments{{QStringLiteral("key"), key}};
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("readFolderPhotoBytes"), arguments);
  co_return replyBytes(reply, "readFolderPhotoBytes");
}

QCoro::Task<QString> AndroidFolderLibraryApi::cacheDirectory() {
  const QString root = co_await androidCacheRoot();
  co_return LibraryMirror::ensureFolder(QDir(root).filePath(QStringLiteral("folders")));
}

QCoro::Task<QString> AndroidFolderLibraryApi::cacheDirectoryFor(QString treeUri) {
  const QString root = co_await cacheDirectory();
  co_return LibraryMirror::ensureFolder(QDir(root).filePath(folderNameFor(treeUri)));
}

QString AndroidFolderLibraryApi::cacheFileFor(const QString& directory, const FolderPhoto& photo) {
  return QDir(directory).filePath(photo.key + u'.' + AndroidMediaStore::extensionForMimeType(photo.mimeType));
}

QString AndroidFolderLibraryApi::folderNameFor(const QString& treeUri) {
  QString name = treeUri;
  for (QChar& c : name) {
    const char16_t u = c.unicode();
    const bool alnum = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
    if (!alnum) c = u'_';
  }
  return name;
}

// Each tree has its own folder under the root, so a mirrored file lies two levels below it.
bool AndroidFolderLibraryApi::isFolderCachePath(const QString& path) {
  return LibraryMirror::isTwoBelowCachedFolder(path, kMirrorRoot);
}

// completeBaseName cuts at the last dot only, so a key with dots survives: "a.b.jpg" gives "a.b".
std::optional<QString> AndroidFolderLibraryApi::folderKeyFromCachePath(const QString& path) {
  const QString key = QFileInfo(path).completeBaseName();
  if (key.isEmpty()) return std::nullopt;
  return key;
}

}  // namespace zandel
