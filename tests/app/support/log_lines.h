// The diagnostics log's lines as a test reads them.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace zandel::testing {

struct LogLine {
  QString raw;
  QString level;
  QString event;
  QJsonObject fields;
  // Field names in the order the line holds them.
  QStringList fieldOrder;
};

// Every line of `<support>/logs/zandel.log`, oldest first.
QList<LogLine> readLogLines(const QString& supportRoot);
// The event names in order.
QStringList eventNames(const QList<LogLine>& lines);
// The first line of `event`, or a line with an empty event name.
LogLine findEvent(const QList<LogLine>& lines, const QString& event);

}  // namespace zandel::testing
