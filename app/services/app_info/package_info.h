// The application's version and build number, fixed when it is built.
#pragma once

#include <QString>

namespace zandel {

struct PackageInfo {
  QString version;
  QString buildNumber;
  QString commit;  // 12 lower-case hex digits of the source revision

  static const PackageInfo& current();
};

}  // namespace zandel
