/*
 * Turns sizes, durations, paths and EXIF values into short display text. The three capture
 * formatters share one route: the text is parsed into a reduced fraction and rounded with whole
 * numbers, which keeps exact halves exact. Text that does not parse is passed through with its
 * unit.
 */
#include "utils/formatters.h"

#include <QRegularExpression>

#include <numeric>

namespace zandel {

namespace {

// A positive "p" or "p/q", reduced; none for anything else.
struct Fraction {
  qint64 numerator;
  qint64 denominator;
};

// Twelve digits a side keep the later products, at most about 20 times such a number, well within
// 64 bits.
std::optional<Fraction> positiveFraction(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^(\\d{1,12})(?:/(\\d{1,12}))?$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const qint64 numerator = match.captured(1).toLongLong();
  const qint64 denominator = match.captured(2).isEmpty() ? 1 : match.captured(2).toLongLong();
  if (numerator == 0 || denominator == 0) return std::nullopt;
  // Reducing lets formatShutterSpeed know a unit fraction by its numerator: 10/2500 becomes 1/250.
  const qint64 divisor = std::gcd(numerator, denominator);
  return Fraction{numerator / divisor, denominator / divisor};
}

// One decimal place, half up, without a trailing ".0".
QString oneDecimal(Fraction value) {
  // Adds half before the whole division: 17/4 gives (340 + 4) / 8 = 43, so "4.3".
  const qint64 tenths = (20 * value.numerator + value.denominator) / (2 * value.denominator);
  QString text = QString::number(tenths / 10);
  if (tenths % 10 != 0) text += u'.' + QString::number(tenths % 10);
  return text;
}

}  // namespace

QString formatBytes(qint64 bytes) {
  // QString::number rounds exact halves away from zero; printf would round to even.
  const double value = static_cast<double>(bytes);
  // The unit is chosen before rounding, so 1,048,575 bytes shows as "1024.0 KB". Negative counts
  // stay in bytes.
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < 1'048'576) return QString::number(value / 1024.0, 'f', 1) + QStringLiteral(" KB");
  if (bytes < 1'073'741'824) return QString::number(value / 1'048'576.0, 'f', 1) + QStringLiteral(" MB");
  return QString::number(value / 1'073'741'824.0, 'f', 2) + QStringLiteral(" GB");
}

QString formatElapsed(std::chrono::microseconds duration) {
  const qint64 m = duration.count();
  const qint64 hours = m / 3'600'000'000LL;
  // Each part is the total less the larger units: 3,723 seconds is 62 minutes, so 1 hour, 2
  // minutes and 3 seconds.
  const qint64 minutes = m / 60'000'000LL - hours * 60;
  const qint64 seconds = m / 1'000'000LL - (m / 60'000'000LL) * 60;
  const QString ss = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
  if (hours <= 0) return QString::number(minutes) + u':' + ss;
  return QString::number(hours) + u':' + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + u':' + ss;
}

std::optional<QString> fileFormatLabel(const QString& path) {
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  const QStringList segments = path.split(separators, Qt::SkipEmptyParts);
  if (segments.isEmpty()) return std::nullopt;
  const QString& name = segments.last();
  const qsizetype dot = name.lastIndexOf(u'.');
  // A leading dot marks a hidden file, not an extension. The last dot of ".." is at index 1, so
  // that name needs its own test.
  if (dot <= 0 || name == QLatin1String("..")) return std::nullopt;
  return name.mid(dot + 1).toUpper();
}

QString formatAperture(const QString& fNumber) {
  const auto value = positiveFraction(fNumber);
  return QStringLiteral("f/") + (value ? oneDecimal(*value) : fNumber);
}

QString formatShutterSpeed(const QString& exposure) {
  const auto value = positiveFraction(exposure);
  if (!value) return exposure + u's';
  const auto [p, q] = *value;
  if (q == 1) return QString::number(p) + u's';
  if (p == 1) return QStringLiteral("1/") + QString::number(q) + u's';
  // Tests p/q >= 0.3 without a division: 2/5 gives 20 >= 15 and shows as "0.4s".
  if (10 * p >= 3 * q) return oneDecimal(*value) + u's';
  // The nearest fraction of one second: 1/(q/p), half up.
  return QStringLiteral("1/") + QString::number((2 * q + p) / (2 * p)) + u's';
}

QString formatFocalLength(const QString& focalLength) {
  const auto value = positiveFraction(focalLength);
  return (value ? oneDecimal(*value) : focalLength) + QStringLiteral("mm");
}

}  // namespace zandel
