/*
 * Path tests, folder creation, pruning and locking for folders that mirror photo-library items.
 * The tests compare path text against the cached support root and never touch the disk, so they
 * also answer for a copy that has been deleted. Folder creation, listing and deletion throw
 * MirrorFolderError when they fail. A preparation should hold the lock of its folder while it
 * copies and prunes, because pruning deletes whatever its keep set does not name.
 */
#include "services/phone_libraries/library_mirror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>

#include "services/storage/app_paths.h"
#include "services/storage/app_support_root.h"
#include "services/trash/trash_index_lock.h"

namespace zandel {
namespace {

Qt::CaseSensitivity platformCase() {
#ifdef Q_OS_WIN
  return Qt::CaseInsensitive;
#else
  return Qt::CaseSensitive;
#endif
}

// The clean form of a path under the platform's rules ("\" separates only
// where it is the native separator).
QString cleaned(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

// Expects a cleaned path. "/a/b" gives "/a", "/a" gives "/", and "/" stays "/"; a name without a
// slash gives an empty string, which the caller treats as no match.
QString parentOf(const QString& cleanPath) {
  const qsizetype slash = cleanPath.lastIndexOf(u'/');
  if (slash < 0) return {};
  if (slash == 0) return QStringLiteral("/");
  return cleanPath.left(slash);
}

// Climbs `levels` parents from the file and compares the result with the expected folder. With one
// level, "/s/m/x.jpg" matches "m" under the root "/s"; "/s/m/t/x.jpg" needs two. Files nested
// deeper or shallower do not match.
bool isBelowCachedFolder(const QString& path, const QString& relativeFolder, int levels) {
  const std::optional<QString> root = AppSupportRoot::cachedPath();
  if (!root || path.isEmpty()) return false;
  QString folder = cleaned(path);
  for (int i = 0; i < levels; ++i) folder = parentOf(folder);
  const QString expected = cleaned(QDir(*root).filePath(relativeFolder));
  return !folder.isEmpty() && folder.compare(expected, platformCase()) == 0;
}

}  // namespace

bool LibraryMirror::isPlainName(const QString& name) {
  return !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") && name != QLatin1String("..");
}

bool LibraryMirror::isInCachedFolder(const QString& path, const QString& relativeFolder) {
  return isBelowCachedFolder(path, relativeFolder, 1);
}

bool LibraryMirror::isTwoBelowCachedFolder(const QString& path, const QString& relativeFolder) {
  return isBelowCachedFolder(path, relativeFolder, 2);
}

QString LibraryMirror::ensureSupportFolder(const QString& relativeFolder) {
  const QString root = AppPaths::supportRoot();
  if (root.isEmpty()) throw MirrorFolderError(QStringLiteral("the application-support folder is unknown"));
  return ensureFolder(QDir(root).filePath(relativeFolder));
}

QString LibraryMirror::ensureFolder(const QString& path) {
  if (!QDir().mkpath(path)) throw MirrorFolderError(QStringLiteral("could not create the folder ") + path);
  return path;
}

std::optional<qint64> LibraryMirror::fileLength(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return std::nullopt;
  return info.size();
}

void LibraryMirror::pruneOrphans(const QString& folder, const QSet<QString>& keep) {
  const QDir dir(folder);
  if (!dir.exists()) throw MirrorFolderError(QStringLiteral("could not list the folder ") + folder);
  // The list is complete before the first deletion, so removing files cannot disturb the
  // iteration. Hidden files are included, otherwise orphans with a leading dot would stay for
  // good.
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (!entry.isFile() || keep.contains(entry.fileName())) continue;
    if (!QFile::remove(entry.absoluteFilePath())) {
      // The first failed deletion ends the pruning; files already removed stay removed and the
      // rest wait for another call.
      throw MirrorFolderError(QStringLiteral("could not delete ") + entry.absoluteFilePath());
    }
  }
}

TrashIndexLock& LibraryMirror::prepareLock(const QString& relativeFolder) {
  // One lock per mirror folder for the whole run; there are only a few.
  static std::map<QString, std::unique_ptr<TrashIndexLock>> locks;
  // The lock is found by the exact text given, so callers must spell a folder the same way to
  // share one.
  std::unique_ptr<TrashIndexLock>& lock = locks[relativeFolder];
  if (!lock) lock = std::make_unique<TrashIndexLock>();
  return *lock;
}

void LibraryMirror::reportProgress(const PrepareProgress& onProgress, int handled, int total) {
  if (onProgress) onProgress(handled, total);
}

}  // namespace zandel
