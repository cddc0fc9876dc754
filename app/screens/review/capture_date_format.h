// The capture date of a photo as the exact-copy rows show it: the locale's
// pattern for the skeleton "yMMMd", and with room the 24-hour "Hm" time,
// both from ICU's pattern generator (QLocale has no skeletons).
#pragma once

#include <QString>

#include <cstdint>

namespace zandel {

// `takenAt` in Unix seconds, shown in local time; `localeTag` like "en-US".
QString formatCaptureDate(std::int64_t takenAt, const QString& localeTag, bool withTime);

}  // namespace zandel
