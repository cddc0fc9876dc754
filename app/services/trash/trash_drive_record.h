// The drive an off-drive trash entry came from: kept so that a restore can
// check that the same drive is connected again.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zandel {

struct TrashDriveRecord {
  QString entryId;                  // the engine's trash entry id
  QString root;                     // volume root of the photo's former folder
  std::optional<QString> identity;  // "serial:XXXX-XXXX"; absent when unreadable at commit time

  // {"entryId":…,"root":…,"identity":… or null}, keys in this order.
  QByteArray toJson() const;
  // Absent unless "entryId" and "root" are strings and "identity" is a
  // string, null or missing.
  static std::optional<TrashDriveRecord> fromJson(const QJsonValue& value);

  friend bool operator==(const TrashDriveRecord&, const TrashDriveRecord&) = default;
};

}  // namespace zandel
