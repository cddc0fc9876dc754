// Which volume a path lies on, which volume holds the application's own
// trash, and the name a volume is shown under.
//
// A volume root is "C:" (upper-case letter) or "\\server\share" on Windows,
// and the mount point that holds the path on systems with mount points.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QThreadPool;

namespace zandel {

// The folder whose volume holds the application's trash: on Windows the
// value of APPDATA, else USERPROFILE (the engine keeps its trash on the drive
// of the per-user application-data folder); elsewhere the application-data
// folder itself. Absent when none is known.
std::optional<QString> trashLocationForPlatform();

// The Windows volume root of a path by its spelling alone: "c:\x" gives "C:",
// "//nas/photos/a.jpg" and "\\nas\photos\a.jpg" give "\\nas\photos";
// relative paths and bare names have none.
std::optional<QString> windowsVolumeRoot(const QString& path);

// The volume root of a path on this platform: the Windows spelling rule, or
// the mount point that holds it.
QCoro::Task<std::optional<QString>> probeVolumeRoot(QString path);

// Drive letters and shares as they are, anything else by its last component.
QString volumeDisplayName(const QString& root);

// Two roots name the same volume when equal after lower-casing (Windows) or
// exactly equal (where paths are case-sensitive).
bool isSameVolume(const QString& rootA, const QString& rootB);

// Worker threads for volume queries, kept apart from the shared pool: a query
// stuck on a dead network mount must not hold up other work.
QThreadPool* volumeQueryPool();

}  // namespace zandel
