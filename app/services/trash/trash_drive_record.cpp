/*
 * Turns one drive record into a JSON object and back; a record without an identity is written with
 * null and read back without one, so the round trip loses nothing.
 */
#include "services/trash/trash_drive_record.h"

#include "services/storage/json_text.h"

namespace zandel {

QByteArray TrashDriveRecord::toJson() const {
  // Written by hand: QJsonObject would sort the keys.
  const QString text = QStringLiteral("{\"entryId\":") + jsonQuote(entryId) + QStringLiteral(",\"root\":") +
                       jsonQuote(root) + QStringLiteral(",\"identity\":") +
                       (identity ? jsonQuote(*identity) : QStringLiteral("null")) + u'}';
  return text.toUtf8();
}

std::optional<TrashDriveRecord> TrashDriveRecord::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue entryId = object.value(QStringLiteral("entryId"));
  const QJsonValue root = object.value(QStringLiteral("root"));
  const QJsonValue identity = object.value(QStringLiteral("identity"));
  if (!entryId.isString() || !root.isString()) return std::nullopt;
  // A missing identity passes like null: {"entryId":"a","root":"D:/"} gives a record without one,
  // whereas "identity":5 refuses the whole record instead of dropping the field.
  if (!identity.isString() && !identity.isNull() && !identity.isUndefined()) return std::nullopt;
  TrashDriveRecord record{entryId.toString(), root.toString(), std::nullopt};
  if (identity.isString()) record.identity = identity.toString();
  return record;
}

}  // namespace zandel
