// The date keys of the usage state: local days (YYYY-MM-DD) and ISO weeks
// (YYYY-Www). Both sort as text in date order.
#pragma once

#include <QDateTime>
#include <QString>

namespace zandel {

// The calendar date of a time as it is given (the usage clock gives local time).
QString dayKey(const QDateTime& time);
// Local midnight of a day key; an invalid time for a malformed key.
QDateTime parseDayKey(const QString& dayKey);
// The ISO-8601 week of a day key: 2021-01-03 is 2020-W53.
QString isoWeek(const QString& dayKey);

}  // namespace zandel
