// The last component of a path and the path without it, split by this
// platform's separators ("/" everywhere, "\" too on Windows). Paths come from
// the engine in the platform's own spelling.
#pragma once

#include <QString>

namespace zandel {

// "C:\a\b.jpg" -> "b.jpg" on Windows; "/a/b.jpg" -> "b.jpg".
QString pathBaseName(const QString& path);
// "/a/b.jpg" -> "/a"; "/b.jpg" -> "/"; "b.jpg" -> ".".
QString pathFolder(const QString& path);

}  // namespace zandel
