/*
 * Both functions cut at the same last separator, so a path's base name and folder always meet at
 * one point.
 */
#include "services/storage/path_parts.h"

#include <algorithm>

#include "services/platform/platform.h"

namespace zandel {
namespace {

qsizetype lastSeparator(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (!Platform::instance().isWindows()) return slash;
  return std::max(slash, path.lastIndexOf(u'\\'));
}

}  // namespace

// With no separator the search gives -1, so mid(0) returns the whole path.
QString pathBaseName(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString pathFolder(const QString& path) {
  const qsizetype cut = lastSeparator(path);
  if (cut < 0) return QStringLiteral(".");
  if (cut == 0) return path.left(1);
  return path.left(cut);
}

}  // namespace zandel
