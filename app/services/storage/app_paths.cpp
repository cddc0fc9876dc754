/*
 * Works out where the app's own files live: the test override if one is set, otherwise Qt's
 * per-user data location.
 */
#include "services/storage/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace zandel {
namespace {
QString& overrideSlot() {
  static QString path;
  return path;
}
}  // namespace

QString AppPaths::supportRoot() {
  if (!overrideSlot().isEmpty()) return overrideSlot();
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppPaths::logsDir() { return QDir(supportRoot()).filePath(QStringLiteral("logs")); }

// Passing an empty path removes the override, because supportRoot() skips an empty one.
void AppPaths::overrideSupportRootForTesting(const QString& path) { overrideSlot() = path; }

}  // namespace zandel
