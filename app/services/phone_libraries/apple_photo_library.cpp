/*
 * Mirrors the photos of the Apple photo library into a local folder, in batches, and maps mirrored
 * paths back to asset ids. prepareLibraryCache runs prepareLocked under the mirror's lock; that
 * filters the photos by the enabled formats, deletes outdated copies, has the native side copy
 * each batch, and sorts the outcome into copied, cloud-only and failed. The list of names to keep
 * is complete before the first batch, so a cancelled run can still prune. Source dates are
 * recorded beside the copies, because the file names do not carry them. extensionFor decides both
 * a copy's name and, through allows, whether a photo is mirrored at all.
 */
#include "services/phone_libraries/apple_photo_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "services/phone_libraries/library_reply.h"
#include "services/phone_libraries/mirror_source_stamps.h"
#include "services/trash/trash_index_lock.h"

namespace zandel {
namespace {

const QString kMirrorFolder = QStringLiteral("photos_cache/library");

MethodChannel channel() { return MethodChannel(ApplePhotoLibrary::kChannel); }

// Anything other than a list gives an empty set and items that are not texts are skipped, so a
// malformed part of a batch reply makes its photos count as failed and does not end the run.
QSet<QString> textsOf(const ChannelValue& list) {
  QSet<QString> texts;
  if (!list.isList()) return texts;
  for (const ChannelValue& item : list.toList()) {
    if (item.isString()) texts.insert(item.toString());
  }
  return texts;
}

std::optional<qint64> recordedStamp(const MirrorSourceStamps::Stamps& stamps, const QString& name) {
  if (!stamps.contains(name)) return std::nullopt;
  return stamps.value(name);
}

}  // namespace

QCoro::Task<PhotoAccessStatus> ApplePhotoLibrary::authorizationStatus() {
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("authorizationStatus"));
  // A reply that is not a text is read as denied, so access is not assumed from an answer that
  // cannot be understood; requestAccess does the same.
  co_return reply.isString() ? photoAccessStatusFromText(reply.toString()) : PhotoAccessStatus::denied;
}

QCoro::Task<PhotoAccessStatus> ApplePhotoLibrary::requestAccess() {
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("requestAccess"));
  co_return reply.isString() ? photoAccessStatusFromText(reply.toString()) : PhotoAccessStatus::denied;
}

QCoro::Task<QList<MacosPhoto>> ApplePhotoLibrary::queryPhotos() {
  co_return (co_await queryReply()).value_or(QList<MacosPhoto>());
}

QCoro::Task<std::optional<QList<MacosPhoto>>> ApplePhotoLibrary::queryReply() {
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("queryPhotos"));
  co_return replyList<MacosPhoto>(reply, "queryPhotos", &MacosPhoto::fromMap);
}

QCoro::Task<QString> ApplePhotoLibrary::prepareLibraryCache(AppSettings settings, bool allowNetwork,
                                                            PrepareCallbacks callbacks) {
  auto locked = LibraryMirror::prepareLock(kMirrorFolder).run([settings, allowNetwork, callbacks]() {
    return prepareLocked(settings, allowNetwork, callbacks);
  });
  co_return co_await std::move(locked);
}

QCoro::Task<QString> ApplePhotoLibrary::prepareLocked(AppSettings settings, bool allowNetwork,
                                                      PrepareCallbacks callbacks) {
  const std::optional<QList<MacosPhoto>> reply = co_await queryReply();
  QList<MacosPhoto> photos;
  // Filtering comes first, so a photo of a disabled format is left out of the total and of the
  // names to keep, and an earlier copy of it is pruned as an orphan.
  for (const MacosPhoto& photo : reply.value_or(QList<MacosPhoto>())) {
    if (allows(settings, photo)) photos.append(photo);
  }
  const int total = static_cast<int>(photos.size());
  const QString folder = co_await cacheDirectory();
  LibraryMirror::reportProgress(callbacks.onProgress, 0, total);

  const MirrorSourceStamps::Stamps recorded = MirrorSourceStamps::load(folder);
  MirrorSourceStamps::Stamps stamps;
  QSet<QString> names;
  for (const MacosPhoto& photo : photos) {
    const QString name = QFileInfo(cacheFileFor(folder, photo)).fileName();
    names.insert(name);
    // Starts from the recorded dates, so photos that a cancellation leaves out, or whose copy
    // fails, keep the date their present copy was made from.
    if (const auto stamp = recordedStamp(recorded, name)) stamps.insert(name, *stamp);
  }

  int done = 0;
  int failed = 0;
  int cloudOnly = 0;
  qint64 cloudOnlyBytes = 0;
  // With a batch size of 50, 120 photos would go out as 50, 50 and 20, since mid stops at the end
  // of the list. Cancellation is looked at only between batches; a batch already sent is awaited
  // and counted.
  for (int start = 0; start < total; start += kBatchSize) {
    if (callbacks.isCancelled && callbacks.isCancelled()) break;
    const QList<MacosPhoto> slice = photos.mid(start, kBatchSize);
    ChannelList items;
    for (const MacosPhoto& photo : slice) {
      const QString path = cacheFileFor(folder, photo);
      const std::optional<qint64> copiedFrom = recordedStamp(recorded, QFileInfo(path).fileName());
      // A copy counts as outdated only when both dates are known and differ. It is deleted before
      // the batch is sent, so old bytes cannot remain under that name as if they were current. If
      // the new copy then fails, the old date stays recorded and the photo is asked for again next
      // time.
      if (copiedFrom && photo.modified && *copiedFrom != *photo.modified && QFileInfo::exists(path) &&
          !QFile::remove(path)) {
        throw MirrorFolderError(QStringLiteral("could not delete the outdated copy ") + path);
      }
      // Each photo of the slice is sent, even if a copy of it exists; this side makes no check of
      // the length and passes on the expected size instead.
      items.append(ChannelMap{{QStringLiteral("id"), photo.id},
                              {QStringLiteral("destPath"), path},
                              {QStringLiteral("expectedSize"), photo.size}});
    }
    // (Arguments built apart: GCC 12 rejects brace lists inside co_await.)
    const ChannelMap arguments{{QStringLiteral("items"), items}, {QStringLiteral("allowNetwork"), allowNetwork}};
    const ChannelValue batch = co_await channel().invokeMethod(QStringLiteral("copyBatch"), arguments);
    // A reply that is not a map leaves both sets empty, and the whole slice is then counted as
    // failed.
    const QSet<QString> succeeded = batch.isMap() ? textsOf(batch[QStringLiteral("succeeded")]) : QSet<QString>();
    const QSet<QString> cloud = batch.isMap() ? textsOf(batch[QStringLiteral("cloudOnly")]) : QSet<QString>();
    for (const MacosPhoto& photo : slice) {
      if (succeeded.contains(photo.id)) {
        // The date moves forward only after a reported success. A photo without a modification
        // date keeps whatever was recorded before.
        if (photo.modified) stamps.insert(QFileInfo(cacheFileFor(folder, photo)).fileName(), *photo.modified);
      } else if (cloud.contains(photo.id)) {
        ++cloudOnly;
        cloudOnlyBytes += photo.size;
      } else {
        ++failed;
      }
    }
    done += static_cast<int>(slice.size());
    LibraryMirror::reportProgress(callbacks.onProgress, done, total);
  }

  // Both callbacks also run after a cancellation and after a null reply. `total` is then still the
  // number of photos selected, including those never sent, and is 0 for a null reply.
  if (callbacks.onReadResult) callbacks.onReadResult(total, failed);
  if (callbacks.onCloudOnly) callbacks.onCloudOnly(cloudOnly, cloudOnlyBytes);
  // A null reply says nothing about which assets are gone: keep the mirror.
  if (reply) {
    MirrorSourceStamps::save(folder, stamps);
    LibraryMirror::pruneOrphans(folder, names);
  }
  co_return folder;
}

QCoro::Task<std::optional<QByteArray>> ApplePhotoLibrary::readBytes(QString id) {
  // Reading a single photo asks the native side to stay off the network, whereas a preparation
  // leaves that choice to its caller.
  const ChannelMap arguments{{QStringLiteral("id"), id}, {QStringLiteral("allowNetwork"), false}};
  const ChannelValue reply = co_await channel().invokeMethod(QStringLiteral("readData"), arguments);
  co_return replyBytes(reply, "readData");
}

QCoro::Task<QString> ApplePhotoLibrary::cacheDirectory() {
  co_return LibraryMirror::ensureSupportFolder(kMirrorFolder);
}

QString ApplePhotoLibrary::cacheFileFor(const QString& directory, const MacosPhoto& photo) {
  return QDir(directory).filePath(encodeIdentifier(photo.id) + u'.' + extensionFor(photo));
}

// The type identifier wins over the file name, which is consulted only for identifiers outside the
// table. There "a.b.GIF" gives "gif", while ".hidden" and "photo." have no usable extension and
// fall back to "jpg".
QString ApplePhotoLibrary::extensionFor(const MacosPhoto& photo) {
  static const QHash<QString, QString> byUti{
      {QStringLiteral("public.jpeg"), QStringLiteral("jpg")},
      {QStringLiteral("public.png"), QStringLiteral("png")},
      {QStringLiteral("public.heic"), QStringLiteral("heic")},
      {QStringLiteral("public.heif"), QStringLiteral("heic")},
      {QStringLiteral("public.tiff"), QStringLiteral("tiff")},
      {QStringLiteral("org.webmproject.webp"), QStringLiteral("webp")},
      {QStringLiteral("public.webp"), QStringLiteral("webp")},
      {QStringLiteral("com.microsoft.bmp"), QStringLiteral("bmp")},
  };
  if (const auto it = byUti.constFind(photo.uti); it != byUti.constEnd()) return it.value();
  // The last extension of the name; a leading dot does not start one.
  const QString name = photo.filename.mid(photo.filename.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
  return extension.isEmpty() ? QStringLiteral("jpg") : extension;
}

// Asset ids contain slashes, which a file name cannot: "AB/L0/001" is stored as "AB_L0_001".
// Decoding turns every underscore into a slash, so the round trip holds for ids that have no
// underscore of their own.
QString ApplePhotoLibrary::encodeIdentifier(const QString& id) { return QString(id).replace(u'/', u'_'); }

QString ApplePhotoLibrary::decodeIdentifier(const QString& name) { return QString(name).replace(u'_', u'/'); }

bool ApplePhotoLibrary::isPhotoLibraryCachePath(const QString& path) {
  return LibraryMirror::isInCachedFolder(path, kMirrorFolder);
}

std::optional<QString> ApplePhotoLibrary::assetIdFromCachePath(const QString& path) {
  const QString name = QFileInfo(path).completeBaseName();
  // An encoded id is recognised by its underscore; a name without one is taken as no asset of this
  // mirror.
  if (!name.contains(u'_')) return std::nullopt;
  return decodeIdentifier(name);
}

// Spellings such as "jpeg", "tif" and "heif" do not occur in extensionFor's table but can come
// from a file name. A photo with neither a known identifier nor an extension counts as "jpg" and
// follows the JPEG setting; an extension not listed here is left out.
bool ApplePhotoLibrary::allows(const AppSettings& settings, const MacosPhoto& photo) {
  const QString extension = extensionFor(photo);
  const FileTypeSet& enabled = settings.fileTypes;
  if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return enabled.contains(FileType::jpeg);
  if (extension == QLatin1String("png")) return enabled.contains(FileType::png);
  if (extension == QLatin1String("heic") || extension == QLatin1String("heif")) return enabled.contains(FileType::heic);
  if (extension == QLatin1String("tiff") || extension == QLatin1String("tif")) return enabled.contains(FileType::tiff);
  if (extension == QLatin1String("webp")) return enabled.contains(FileType::webp);
  if (extension == QLatin1String("bmp")) return enabled.contains(FileType::bmp);
  return false;
}

}  // namespace zandel
