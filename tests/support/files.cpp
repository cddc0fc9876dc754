/*
 * Reads and replaces whole files for tests without reporting trouble: a file that cannot be opened
 * reads as empty bytes, and writing to it does nothing.
 */
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zandel::testing {

QByteArray readFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

}  // namespace zandel::testing
