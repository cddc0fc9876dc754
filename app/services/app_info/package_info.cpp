/*
 * Converts the build's Latin-1 constants to strings on the first call and returns that same object
 * afterwards.
 */
#include "services/app_info/package_info.h"

#include "zandel/build_config.h"

namespace zandel {

const PackageInfo& PackageInfo::current() {
  static const PackageInfo info{QString::fromLatin1(build::kVersion), QString::fromLatin1(build::kBuildNumber),
                                QString::fromLatin1(build::kCommit)};
  return info;
}

}  // namespace zandel
