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

// Capture facts as a camera shows them, from the printable EXIF values of the
// photo details ("14/5", "50", "1/250"). An f-number is a decimal: "f/2.8",
// "f/8". A shutter speed keeps a fraction of one second ("1/250s"), gives
// other speeds below 0.3 s as the nearest such fraction ("1/30s") and longer
// ones in seconds ("0.4s", "10s"). A focal length is a decimal: "4.2mm".
// Decimals keep one place, rounded half up, without a trailing ".0". A value
// that is no positive number or fraction is shown as stored, with its unit.
QString formatAperture(const QString& fNumber);
QString formatShutterSpeed(const QString& exposure);
QString formatFocalLength(const QString& focalLength);

}  // namespace zandel
