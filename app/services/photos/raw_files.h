// Which photo files are RAW camera files.
#pragma once

#include <QString>

namespace zandel {

// The lower-cased extension is one of the RAW kinds shown through previews.
bool isRawExtension(const QString& path);

}  // namespace zandel
