// The application's version and build number, fixed when it is built.
#pragma once

#include <QString>

namespace zandel {

// The product's name as the window and the texts show it.
inline const QString kAppName = QStringLiteral("Zandel");

struct PackageInfo {
  QString version;
  QString buildNumber;
  QString commit;  // 12 lower-case hex digits of the source revision

  static const PackageInfo& current();
};

}  // namespace zandel
