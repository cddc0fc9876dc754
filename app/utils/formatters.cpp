#include "utils/formatters.h"

#include <QRegularExpression>

namespace zandel {

QString formatBytes(qint64 bytes) {
  // QString::number rounds exact halves away from zero; printf would round to even.
  const double value = static_cast<double>(bytes);
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < 1'048'576) return QString::number(value / 1024.0, 'f', 1) + QStringLiteral(" KB");
  if (bytes < 1'073'741'824) return QString::number(value / 1'048'576.0, 'f', 1) + QStringLiteral(" MB");
  return QString::number(value / 1'073'741'824.0, 'f', 2) + QStringLiteral(" GB");
}

QString formatElapsed(std::chrono::microseconds duration) {
  const qint64 m = duration.count();
  const qint64 hours = m / 3'600'000'000LL;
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
  if (dot <= 0 || name == QLatin1String("..")) return std::nullopt;
  return name.mid(dot + 1).toUpper();
}

}  // namespace zandel
