// Shared text forms of sizes, durations and file formats.
#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace zandel {

// 512 B, 1.3 KB, 1024.0 MB, 1.13 GB (1,024-based units, exact halves round away from zero).
QString formatBytes(qint64 bytes);
// 4:07 or 1:02:03; fractions of a second are dropped.
QString formatElapsed(std::chrono::microseconds duration);
// The upper-cased extension of the path's last segment ("JPEG"); nothing
// when the name has no extension, "" for a name ending in a dot.
std::optional<QString> fileFormatLabel(const QString& path);

}  // namespace zandel
