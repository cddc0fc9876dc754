#include "services/phone_libraries/preview_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "services/storage/app_paths.h"
#include "services/core/off_thread.h"
#include "services/platform/platform.h"

namespace zandel {
namespace {

// "media" and "library" are the mirrors themselves; under "folders" each
// picked tree has one mirror folder.
bool isMirrorRelativePath(const QString& relative) {
  const QStringList parts = relative.split(u'/');
  if (parts.size() == 2) {
    return (parts[0] == QLatin1String("mediastore_cache") && parts[1] == QLatin1String("media")) ||
           (parts[0] == QLatin1String("photos_cache") && parts[1] == QLatin1String("library"));
  }
  return parts.size() == 3 && parts[0] == QLatin1String("mediastore_cache") && parts[1] == QLatin1String("folders") &&
         !parts[2].isEmpty() && parts[2] != QLatin1String("..");
}

// Eviction deletes files, so it must never be pointed at anything but a
// mirror folder: not by a wrong argument, nor through a symbolic link that
// makes a mirror folder lead elsewhere.
void requireMirrorFolder(const QString& directory, const QString& supportRoot) {
  if (supportRoot.isEmpty()) throw CacheEvictionError("the application-support folder is unknown");
  const QString root = QDir::cleanPath(QDir(supportRoot).absolutePath());
  const QString folder = QDir::cleanPath(QDir(directory).absolutePath());
  const QString relative = QDir(root).relativeFilePath(folder);
  if (relative.startsWith(QLatin1String("../")) || !isMirrorRelativePath(relative)) {
    throw CacheEvictionError(("not a mirror folder of the application: " + directory).toStdString());
  }
  const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
  const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
  const QString expected = QDir(canonicalRoot).filePath(relative);
  if (!canonicalFolder.isEmpty() &&
      canonicalFolder.compare(expected, Platform::instance().pathCaseSensitivity()) != 0) {
    throw CacheEvictionError(("mirror folder leads outside the application's folder: " + directory).toStdString());
  }
}

struct CachedFile {
  QString path;
  qint64 size = 0;
  QDateTime modified;
};

CacheEviction evict(const QString& directory, const QString& supportRoot) {
  requireMirrorFolder(directory, supportRoot);
  const QDir dir(directory);
  if (!dir.exists()) throw CacheEvictionError(("cannot list " + directory).toStdString());
  // Plain files only: no folders, and no links that could lead outside.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot);

  CacheEviction result;
  std::vector<CachedFile> files;
  files.reserve(entries.size());
  for (const QFileInfo& entry : entries) {
    const QDateTime modified = entry.lastModified();
    if (!entry.exists() || !modified.isValid()) {
      throw CacheEvictionError(("cannot read the status of " + entry.filePath()).toStdString());
    }
    files.push_back({entry.filePath(), entry.size(), modified});
    result.bytesBefore += entry.size();
    ++result.filesBefore;
  }
  if (result.bytesBefore <= kMirrorFolderCapBytes) return result;

  // Oldest first; the name settles ties so that the order does not depend on
  // the listing.
  std::sort(files.begin(), files.end(), [](const CachedFile& a, const CachedFile& b) {
    return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
  });
  qint64 remaining = result.bytesBefore;
  for (const CachedFile& file : files) {
    if (remaining <= kMirrorFolderCapBytes) break;
    if (!QFile::remove(file.path)) throw CacheEvictionError(("cannot delete " + file.path).toStdString());
    result.bytesEvicted += file.size;
    ++result.filesEvicted;
    remaining -= file.size;
  }
  return result;
}

}  // namespace

QCoro::Task<CacheEviction> evictToSizeCap(QString directory) {
  const QString supportRoot = AppPaths::supportRoot();
  auto eviction = onWorkerThread([directory, supportRoot] { return evict(directory, supportRoot); });
  co_return co_await std::move(eviction);
}

QCoro::Task<> touchCacheFile(QString file) {
  auto touch = onWorkerThread([file] {
    QFile handle(file);
    // Write access is what setting the time needs on Windows; ExistingOnly
    // keeps a missing file from being created.
    if (!handle.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
        !handle.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime)) {
      throw CacheEvictionError(("cannot touch " + file + ": " + handle.errorString()).toStdString());
    }
  });
  co_await std::move(touch);
}

}  // namespace zandel
