// One thing the engine did on its own (a recovery, a sweep, a damaged store
// kept aside) or a failure it could not return to a call, as the engine
// reported it.
#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

namespace zandel {

struct EngineEvent {
  QString name;   // snake_case, as the log writes event names
  QString level;  // "info", "warn" or "error"
  // In the engine's order: texts, 64-bit integers and bools.
  QList<QPair<QString, QVariant>> fields;
};

}  // namespace zandel

Q_DECLARE_METATYPE(zandel::EngineEvent)
