/*
 * Parses the kernel's mountinfo text and answers which mount holds a path or sits exactly at one.
 * Parsing keeps the order of the lines, and both lookups rely on it: among mounts at the same
 * point, the later one covers the earlier. Lines that do not fit the format are skipped.
 */
#include "services/platform/mount_table.h"

#include <QDir>
#include <QFile>

namespace zandel {
namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// Undoes the kernel's octal escapes, which keep blanks inside a field from looking like
// separators. This must happen after the line is split, or a mount point with a space would break
// into two fields.
QString decodeField(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // All three digits must be present; otherwise the backslash is copied as an ordinary
    // character.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
        isOctal(field[i + 3])) {
      // For "\040" this gives 0 << 6 | 4 << 3 | 0 = 32, a space.
      out.append(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
      i += 3;
    } else {
      out.append(field[i]);
    }
  }
  return QFile::decodeName(out);
}

// "/a/b" holds "/a/b" and "/a/b/c", not "/a/bc".
bool holdsPath(const QString& mountPoint, const QString& path) {
  // The root needs its own case: the general test expects a slash right after the mount point, and
  // "/home" has an "h" there.
  if (mountPoint == QLatin1String("/")) return path.startsWith(u'/');
  if (!path.startsWith(mountPoint)) return false;
  return path.size() == mountPoint.size() || path[mountPoint.size()] == u'/';
}

}  // namespace

MountTable MountTable::parse(const QByteArray& mountInfo) {
  MountTable table;
  for (const QByteArray& line : mountInfo.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const qsizetype separator = fields.indexOf("-", 6);
    // The search for "-" starts at field 6, where the optional fields begin, so an earlier field
    // that is just "-" is not taken for the separator. Type and source must both follow it.
    if (fields.size() < 7 || separator < 0 || separator + 2 >= fields.size()) continue;
    const QList<QByteArray> device = fields[2].split(':');
    if (device.size() != 2) continue;
    bool majorOk = false;
    bool minorOk = false;
    MountEntry entry;
    entry.major = device[0].toUInt(&majorOk);
    entry.minor = device[1].toUInt(&minorOk);
    if (!majorOk || !minorOk) continue;
    entry.mountPoint = decodeField(fields[4]);
    if (!entry.mountPoint.startsWith(u'/')) continue;
    entry.fsType = decodeField(fields[separator + 1]);
    entry.source = decodeField(fields[separator + 2]);
    table.entries_.append(entry);
  }
  return table;
}

std::optional<MountEntry> MountTable::holding(const QString& path) const {
  // Removes trailing slashes and resolves ".." by spelling alone; symbolic links are not followed.
  const QString clean = QDir::cleanPath(path);
  std::optional<MountEntry> best;
  for (const MountEntry& entry : entries_) {
    if (!holdsPath(entry.mountPoint, clean)) continue;
    // The longest mount point wins: "/home/a" belongs to "/home", not "/". On equal length >=
    // takes the later entry, the one mounted on top.
    if (!best || entry.mountPoint.size() >= best->mountPoint.size()) best = entry;
  }
  return best;
}

std::optional<MountEntry> MountTable::at(const QString& mountPoint) const {
  const QString clean = QDir::cleanPath(mountPoint);
  // Searched backwards for the same reason: the last mount at a point is the visible one.
  for (auto it = entries_.crbegin(); it != entries_.crend(); ++it) {
    if (it->mountPoint == clean) return *it;
  }
  return std::nullopt;
}

}  // namespace zandel
