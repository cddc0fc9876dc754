#include "services/trash/restore_to_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

#include "services/storage/file_system_error.h"
#include "services/core/off_thread.h"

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

QByteArray readPiece(QFile& file) {
  QByteArray piece = file.read(kPieceBytes);
  if (file.error() != QFileDevice::NoError) {
    throw FileSystemError(QStringLiteral("cannot read: %1").arg(file.errorString()), file.fileName());
  }
  return piece;
}

bool sameBytesNow(const QString& first, const QString& second) {
  if (QFileInfo(first).size() != QFileInfo(second).size()) return false;
  QFile a(first);
  QFile b(second);
  openForReading(a);
  openForReading(b);
  // Both files close when they go out of scope, also when a read fails.
  for (;;) {
    const QByteArray pieceA = readPiece(a);
    const QByteArray pieceB = readPiece(b);
    if (pieceA.size() != pieceB.size()) return false;
    if (pieceA.isEmpty()) return true;
    if (pieceA != pieceB) return false;
  }
}

void keepModificationTime(const QString& source, const QString& target) {
  const QDateTime modified = QFileInfo(source).lastModified();
  if (!modified.isValid()) return;
  QFile file(target);
  if (file.open(QIODevice::ReadWrite)) file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QString copyVerifiedNow(const QString& source, const QString& folder, const QString& name) {
  const QString target = freeName(folder, name);
  // QFile::copy never replaces an existing file: a file that appeared at the
  // free name in the meantime makes the copy fail instead.
  QFile sourceFile(source);
  if (!sourceFile.copy(target)) {
    throw FileSystemError(QStringLiteral("cannot copy %1: %2").arg(source, sourceFile.errorString()), target);
  }
  keepModificationTime(source, target);
  std::exception_ptr failure;
  try {
    if (!sameBytesNow(source, target)) {
      throw FileSystemError(QStringLiteral("copy does not match the trash copy"), target);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    QFile::remove(target);
    std::rethrow_exception(failure);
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
