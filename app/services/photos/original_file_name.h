// The name and short folder under which a photo is shown in lists, with the
// person's home folder written as "~".
#pragma once

#include <QChar>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zandel {

// Where a shown name came from. Without a photo library, always the file.
enum class PhotoOrigin { file };

struct OriginalFileName {
  QString name;    // the file name with its extension
  QString folder;  // the folder, the home folder written as "~"
  PhotoOrigin origin = PhotoOrigin::file;

  friend bool operator==(const OriginalFileName&, const OriginalFileName&) = default;
};

// How a platform spells paths.
struct PathRules {
  bool backslashSeparates = false;  // Windows: "\" and "/" both separate
  bool ignoreAsciiCase = false;     // Windows: "C:\Users" is "c:\users"
  QChar separator = u'/';           // the separator written between folders

  static PathRules windows() { return {true, true, u'\\'}; }
  static PathRules posix() { return {false, false, u'/'}; }
};

// The shown name of `path` from its spelling alone: the file is neither
// opened nor tested for existence.
OriginalFileName fileSystemName(const QString& path, const std::optional<QString>& home, const PathRules& rules);

// The shown name of a photo, worked out once per path for the life of the
// process (home folder from USERPROFILE on Windows, HOME elsewhere). Never fails.
QCoro::Task<OriginalFileName> resolveOriginalFileName(QString path);

// Forgets every resolved path (tests that change the home folder).
void resetOriginalFileNamesForTesting();

}  // namespace zandel
