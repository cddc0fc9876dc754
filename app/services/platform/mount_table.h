// The mount table of a Linux process (/proc/self/mountinfo): which mount point
// holds a path, and what is mounted there.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zandel {

struct MountEntry {
  QString mountPoint;
  QString fsType;
  QString source;
  unsigned major = 0;
  unsigned minor = 0;

  friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

class MountTable {
 public:
  // Parses mountinfo text; malformed lines are skipped. Octal escapes in the
  // path fields ("\040" for a space) are decoded.
  static MountTable parse(const QByteArray& mountInfo);

  const QList<MountEntry>& entries() const { return entries_; }

  // The mount whose mount point is the longest whole-component prefix of the
  // absolute `path`. Among mounts on the same point the one listed last is
  // the one in sight.
  std::optional<MountEntry> holding(const QString& path) const;
  // The mount in sight at exactly `mountPoint`, if anything is mounted there.
  std::optional<MountEntry> at(const QString& mountPoint) const;

 private:
  QList<MountEntry> entries_;
};

}  // namespace zandel
