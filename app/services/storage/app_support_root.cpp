/*
 * Caches the absolute application-support path on the first init() so it can be read
 * synchronously, and derives the media cache folder from the same lookup.
 */
#include "services/storage/app_support_root.h"

#include <QDir>

#include <stdexcept>

#include "services/storage/app_paths.h"

namespace zandel {
namespace {

std::optional<QString>& cachedSlot() {
  static std::optional<QString> path;
  return path;
}

QString supportRootOrFail() {
  const QString root = AppPaths::supportRoot();
  // Qt reports an undeterminable location as an empty string. Throwing here leaves the cache
  // unset, so a later init() tries again.
  if (root.isEmpty()) throw std::runtime_error("the application-support folder is unknown");
  return QDir(root).absolutePath();
}

}  // namespace

std::optional<QString> AppSupportRoot::cachedPath() { return cachedSlot(); }

QCoro::Task<> AppSupportRoot::init() {
  if (cachedSlot()) co_return;
  cachedSlot() = supportRootOrFail();
}

void AppSupportRoot::resetForTesting() { cachedSlot().reset(); }

QCoro::Task<QString> androidCacheRoot() {
  co_return QDir(supportRootOrFail()).filePath(QStringLiteral("mediastore_cache"));
}

}  // namespace zandel
