// What the phone photo-library adapters share: they mirror library photos
// into folders of the application-support folder, which the engine scans
// like any other folder.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace zandel {

class TrashIndexLock;

// A mirror folder could not be created, listed or cleaned.
class MirrorFolderError : public std::runtime_error {
 public:
  explicit MirrorFolderError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Progress of a preparation: photos handled so far, photos to handle.
using PrepareProgress = std::function<void(int handled, int total)>;

class LibraryMirror {
 public:
  // Whether a name given by the native side can name a file directly inside
  // its mirror folder: no path separator of any platform, not "." or "..".
  static bool isPlainName(const QString& name);

  // Whether `path`'s folder is `<cached support folder>/<relativeFolder>`,
  // compared under the platform's path rules. False while the support folder
  // is not cached yet.
  static bool isInCachedFolder(const QString& path, const QString& relativeFolder);
  // The same for the folder two levels above the file.
  static bool isTwoBelowCachedFolder(const QString& path, const QString& relativeFolder);

  // `<support>/<relativeFolder>`, created with every missing parent.
  static QString ensureSupportFolder(const QString& relativeFolder);
  static QString ensureFolder(const QString& path);

  // The length of the plain file at `path`; absent when there is none.
  static std::optional<qint64> fileLength(const QString& path);

  // Deletes, one after another, every plain file directly inside `folder`
  // whose name is not in `keep`; folders and other entries stay.
  static void pruneOrphans(const QString& folder, const QSet<QString>& keep);

  // Keeps two preparations of one mirror folder from running at once (they
  // would copy to and prune the same files).
  static TrashIndexLock& prepareLock(const QString& relativeFolder);

  static void reportProgress(const PrepareProgress& onProgress, int handled, int total);
};

}  // namespace zandel
