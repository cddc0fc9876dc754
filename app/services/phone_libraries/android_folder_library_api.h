// A picked Android folder tree (a document-tree address, not a path) as a
// folder the engine can scan: its photos of the enabled formats are mirrored
// into "mediastore_cache/folders/<tree>", one file "<key>.<ext>" each.
// Native side: channel "zandel/media_store" (not present on the desktop).
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "services/settings/app_settings.h"
#include "services/phone_libraries/folder_photo.h"
#include "services/phone_libraries/library_mirror.h"

namespace zandel {

class AndroidFolderLibraryApi {
 public:
  // Mirrors the tree and gives its mirror folder. Progress is reported with
  // 0 handled first, then after each document. A document is copied when
  // its copy is missing, has another length, or was made from an older
  // version of the document. A channel failure ends the preparation: copies
  // made stay, nothing is pruned. Two preparations of one mirror folder
  // never run at once.
  static QCoro::Task<QString> prepareFolderCache(QString treeUri, AppSettings settings, PrepareProgress onProgress);

  static QCoro::Task<QList<FolderPhoto>> queryPhotos(QString treeUri, QStringList mimeTypes, bool includeSubfolders);
  static QCoro::Task<std::optional<QByteArray>> readBytes(QString key);

  // "<support>/mediastore_cache/folders", created when missing.
  static QCoro::Task<QString> cacheDirectory();
  // The tree's folder inside it, created when missing.
  static QCoro::Task<QString> cacheDirectoryFor(QString treeUri);
  static QString cacheFileFor(const QString& directory, const FolderPhoto& photo);
  // The tree address with every character but ASCII letters and digits
  // replaced by "_".
  static QString folderNameFor(const QString& treeUri);

  static bool isFolderCachePath(const QString& path);
  // The file name without its last extension; absent when that is empty.
  static std::optional<QString> folderKeyFromCachePath(const QString& path);

 private:
  static QCoro::Task<std::optional<QList<FolderPhoto>>> queryReply(QString treeUri, QStringList mimeTypes,
                                                                   bool includeSubfolders);
  static QCoro::Task<QString> prepareLocked(QString treeUri, AppSettings settings, PrepareProgress onProgress);
};

}  // namespace zandel
