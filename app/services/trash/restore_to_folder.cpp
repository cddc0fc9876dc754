#include "services/trash/restore_to_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>

#include "services/core/off_thread.h"
#include "services/core/random_id.h"
#include "services/platform/platform.h"
#include "services/storage/file_system_error.h"
#include "services/storage/plain_file.h"

namespace zandel {
namespace {

constexpr qint64 kPieceBytes = 1024 * 1024;

// "IMG_0042.jpg" -> ("IMG_0042", ".jpg"); ".hidden" and "README" have no
// extension.
std::pair<QString, QString> splitExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

// The first path in `folder` where nothing exists: `name`, then
// "stem (2).ext", "stem (3).ext" and so on.
QString freeName(const QString& folder, const QString& name) {
  const QDir dir(folder);
  QString candidate = dir.filePath(name);
  if (!QFileInfo::exists(candidate)) return candidate;
  const auto [stem, extension] = splitExtension(name);
  for (qint64 n = 2;; ++n) {
    candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension));
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

void openForReading(QFile& file) {
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileSystemError(QStringLiteral("cannot open for reading: %1").arg(file.errorString()), file.fileName());
  }
}

// The trash copy as it lies in its own place: a link there is refused, never
// followed to whatever it names, and a FIFO never waited on.
void openTrashCopy(QFile& file, const QString& path) {
  if (const std::optional<QString> refused = openPlainFile(file, path, FinalLink::refuse)) {
    throw FileSystemError(QStringLiteral("cannot open for reading: %1").arg(*refused), path);
  }
}

// `path` names the file in errors (a file opened by its handle has no name).
QByteArray readPiece(QFile& file, const QString& path) {
  QByteArray piece = file.read(kPieceBytes);
  if (file.error() != QFileDevice::NoError) {
    throw FileSystemError(QStringLiteral("cannot read: %1").arg(file.errorString()), path);
  }
  return piece;
}

// Reads both open files from where they stand to their ends.
bool sameBytesRead(QFile& a, const QString& pathA, QFile& b, const QString& pathB) {
  for (;;) {
    const QByteArray pieceA = readPiece(a, pathA);
    const QByteArray pieceB = readPiece(b, pathB);
    if (pieceA.size() != pieceB.size()) return false;
    if (pieceA.isEmpty()) return true;
    if (pieceA != pieceB) return false;
  }
}

bool sameBytesNow(const QString& first, const QString& second) {
  if (QFileInfo(first).size() != QFileInfo(second).size()) return false;
  QFile a(first);
  QFile b(second);
  openForReading(a);
  openForReading(b);
  // Both files close when they go out of scope, also when a read fails.
  return sameBytesRead(a, first, b, second);
}

// The open trash copy against the copy read back from the disk where the
// platform allows, not from what writing it left in the cache.
bool copyMatches(QFile& source, const QString& sourcePath, const QString& copyPath) {
  if (!source.seek(0)) throw FileSystemError(QStringLiteral("cannot read: %1").arg(source.errorString()), sourcePath);
  QFile copy(copyPath);
  openForReading(copy);
  Platform::instance().forgetCachedContents(copy);
  if (source.size() != copy.size()) return false;
  return sameBytesRead(source, sourcePath, copy, copyPath);
}

// Writes the copy in full and forces it to disk, keeping the modification time.
void writeCopy(QFile& in, const QString& source, const QString& temporary) {
  QFile out(temporary);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    throw FileSystemError(QStringLiteral("cannot create: %1").arg(out.errorString()), temporary);
  }
  for (;;) {
    const QByteArray piece = readPiece(in, source);
    if (piece.isEmpty()) break;
    if (out.write(piece) != piece.size()) {
      throw FileSystemError(QStringLiteral("cannot write: %1").arg(out.errorString()), temporary);
    }
  }
  // Written out before the time is set, or the last write would change it again.
  if (!out.flush()) throw FileSystemError(QStringLiteral("cannot write: %1").arg(out.errorString()), temporary);
  const QDateTime modified = in.fileTime(QFileDevice::FileModificationTime);
  if (modified.isValid()) out.setFileTime(modified, QFileDevice::FileModificationTime);
  if (!Platform::instance().syncToDisk(out)) {
    throw FileSystemError(QStringLiteral("cannot force the copy to disk: %1").arg(out.errorString()), temporary);
  }
}

// The trash copy is purged right after this returns, so the copy must be
// whole and on the disk first: it is written to a temporary beside its place,
// forced to disk, compared with the trash copy as the disk holds it, renamed
// to a free name without replacing anything, and the folder is forced to disk.
QString copyVerifiedNow(const QString& source, const QString& folder, const QString& name) {
  Platform& platform = Platform::instance();
  // Not named after the photo: a name as long as the file system allows must still leave room.
  const QString temporary = QDir(folder).filePath(QStringLiteral(".%1.restoring").arg(randomHexId(16)));
  QString target = freeName(folder, name);
  std::exception_ptr failure;
  try {
    QFile in;
    openTrashCopy(in, source);
    writeCopy(in, source, temporary);
    if (!copyMatches(in, source, temporary)) {
      throw FileSystemError(QStringLiteral("copy does not match the trash copy"), target);
    }
    // A file that takes the free name meanwhile is never replaced: the next free name is tried.
    while (!platform.renameWithoutReplacing(temporary, target)) {
      if (!QFileInfo::exists(target)) {
        throw FileSystemError(QStringLiteral("cannot move the copy into place"), target);
      }
      target = freeName(folder, name);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    QFile::remove(temporary);
    std::rethrow_exception(failure);
  }
  if (!platform.syncFolder(folder)) {
    throw FileSystemError(QStringLiteral("cannot force the folder to disk"), target);
  }
  return target;
}

}  // namespace

QCoro::Task<QString> copyVerifiedToFolder(QString source, QString folder, QString name) {
  auto copy = onWorkerThread([source, folder, name] { return copyVerifiedNow(source, folder, name); });
  co_return co_await std::move(copy);
}

QCoro::Task<bool> sameBytes(QString first, QString second) {
  auto compare = onWorkerThread([first, second] { return sameBytesNow(first, second); });
  co_return co_await std::move(compare);
}

}  // namespace zandel
