/*
 * Turns scan sources into their fixed text names.
 */
#include "services/photos/scan_source.h"

namespace zandel {

QString enumName(ScanSource source) {
  // There is no default case, so the compiler can warn when a new member lacks a name; the empty
  // string covers only values outside the enum.
  switch (source) {
    case ScanSource::folders:
      return QStringLiteral("folders");
    case ScanSource::androidFolder:
      return QStringLiteral("androidFolder");
    case ScanSource::androidLibrary:
      return QStringLiteral("androidLibrary");
    case ScanSource::applePhotos:
      return QStringLiteral("applePhotos");
  }
  return {};
}

QString enumText(ScanSource source) { return QStringLiteral("ScanSource.") + enumName(source); }

}  // namespace zandel
