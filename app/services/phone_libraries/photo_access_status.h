// The person's photo-library permission on Apple platforms.
#pragma once

#include <QString>

namespace zandel {

enum class PhotoAccessStatus { authorized, limited, restricted, notDetermined, denied };

// "PhotoAccessStatus.authorized".
QString enumText(PhotoAccessStatus status);
// The channel's texts; any other text (or none) is `denied`.
PhotoAccessStatus photoAccessStatusFromText(const QString& text);

}  // namespace zandel
