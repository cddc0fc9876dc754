/*
 * Converts dates to text keys and back, and day keys to ISO weeks. Both readers share one parser,
 * whose invalid date becomes an invalid time or an empty string.
 */
#include "usage_counters/src/day_keys.h"

#include <QStringList>
#include <QTimeZone>

namespace zandel {
namespace {

// Pads to two digits, 7 to "07"; without this the keys would not sort as text.
QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QDate dateOfKey(const QString& key) {
  const QStringList parts = key.split(u'-');
  if (parts.size() != 3) return {};
  bool okYear = false, okMonth = false, okDay = false;
  const int year = parts[0].toInt(&okYear);
  const int month = parts[1].toInt(&okMonth);
  const int day = parts[2].toInt(&okDay);
  if (!okYear || !okMonth || !okDay) return {};
  // QDate rejects impossible dates, so "2021-02-30" parses as numbers but still comes out invalid.
  return QDate(year, month, day);
}

}  // namespace

QString dayKey(const QDateTime& time) {
  const QDate date = time.date();
  return QString::number(date.year()) + u'-' + two(date.month()) + u'-' + two(date.day());
}

QDateTime parseDayKey(const QString& key) {
  const QDate date = dateOfKey(key);
  // startOfDay gives the first valid moment where a clock change skips midnight.
  return date.isValid() ? date.startOfDay() : QDateTime();
}

QString isoWeek(const QString& key) {
  const QDate date = dateOfKey(key);
  if (!date.isValid()) return {};
  // The Thursday of the same ISO week decides the week's year.
  const QDate thursday = date.addDays(4 - date.dayOfWeek());
  // For 2021-01-03, a Sunday, the Thursday is 2020-12-31. That is 365 days after 1 January 2020;
  // 365 / 7 gives 52, plus 1 is week 53.
  const int week = static_cast<int>(QDate(thursday.year(), 1, 1).daysTo(thursday) / 7) + 1;
  return QString::number(thursday.year()) + QStringLiteral("-W") + two(week);
}

}  // namespace zandel
