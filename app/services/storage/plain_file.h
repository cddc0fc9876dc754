// Opening a photo for reading when something else may have been put in its
// place: a FIFO would block the reader until a writer comes (perhaps never),
// a device would read without end.
#pragma once

#include <QFile>
#include <QString>

#include <optional>

namespace zandel {

enum class FinalLink {
  follow,  // a link to a plain file opens that file
  refuse,  // a link in the file's own place is refused, never followed
};

// Opens `path` for reading only when it is a plain file. The open never
// waits, and the check is made on what was opened, never on the path again.
// The reason when refused or unreadable; `file` is then closed.
std::optional<QString> openPlainFile(QFile& file, const QString& path, FinalLink link = FinalLink::follow);

}  // namespace zandel
