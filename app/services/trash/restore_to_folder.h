// Restoring a trashed photo into a folder the person picked: a copy under a
// name that is free there, proven byte for byte before anyone relies on it.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace zandel {

// Copies `source` into `folder` as `name`, or as "stem (n).ext" with the
// smallest n from 2 on when that name is taken, gives the copy the source's
// modification time and compares both files. A copy that differs (or cannot
// be read back) is deleted again and the failure raised: FileSystemError
// "copy does not match the trash copy" with the copy's path. An existing file
// is never replaced. The source stays where it is; a link or anything but a
// plain file in its place is refused. Gives the new path.
QCoro::Task<QString> copyVerifiedToFolder(QString source, QString folder, QString name);

// Whether two files hold the same bytes. Files of different length are told
// apart without being opened; others are read in 1 MiB pieces. A read failure
// is raised.
QCoro::Task<bool> sameBytes(QString first, QString second);

}  // namespace zandel
