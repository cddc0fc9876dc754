// Where a scan's photos came from. This build always scans folders; the
// other members name the phone photo libraries.
#pragma once

#include <QString>

namespace zandel {

enum class ScanSource { folders, androidFolder, androidLibrary, applePhotos };

// The member name ("androidFolder") and the text form ("ScanSource.androidFolder").
QString enumName(ScanSource source);
QString enumText(ScanSource source);

}  // namespace zandel
