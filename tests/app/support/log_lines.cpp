/*
 * Turns the log file's text into one LogLine per non-empty line, parsing each as JSON and keeping
 * the raw text beside the parsed values. The two lookups work on that list alone and never read
 * the file again.
 */
#include "app/support/log_lines.h"

#include <QDir>
#include <QJsonDocument>

#include <algorithm>

#include "support/files.h"

namespace zandel::testing {

QList<LogLine> readLogLines(const QString& supportRoot) {
  const QString text = QString::fromUtf8(readFileBytes(QDir(supportRoot).filePath(QStringLiteral("logs/zandel.log"))));
  QList<LogLine> lines;
  for (const QString& raw : text.split(u'\n', Qt::SkipEmptyParts)) {
    // Text that is not a JSON object gives an empty object, so the line stays in the list with an
    // empty event name.
    const QJsonObject object = QJsonDocument::fromJson(raw.toUtf8()).object();
    LogLine line{raw,
                 object.value(QStringLiteral("lvl")).toString(),
                 object.value(QStringLiteral("ev")).toString(),
                 object.value(QStringLiteral("f")).toObject(),
                 {}};
    // QJsonObject sorts its keys; the written order comes from the text.
    const qsizetype fieldsAt = raw.indexOf(QLatin1String("\"f\":{"));
    QList<QPair<qsizetype, QString>> positions;
    for (const QString& key : line.fields.keys()) {
      // Searching from the fields object skips equal names before it. For "f":{"b":1,"a":2} the
      // keys come as a, b, and sorting by position gives b, a.
      positions.append({raw.indexOf(u'"' + key + QLatin1String("\":"), fieldsAt), key});
    }
    std::sort(positions.begin(), positions.end());
    for (const auto& [pos, key] : positions) line.fieldOrder << key;
    lines.append(line);
  }
  return lines;
}

QStringList eventNames(const QList<LogLine>& lines) {
  QStringList names;
  for (const LogLine& line : lines) names << line.event;
  return names;
}

LogLine findEvent(const QList<LogLine>& lines, const QString& event) {
  for (const LogLine& line : lines) {
    if (line.event == event) return line;
  }
  return {};
}

}  // namespace zandel::testing
