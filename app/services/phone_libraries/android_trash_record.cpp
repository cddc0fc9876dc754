/*
 * Turns one trash record into a line of JSON and back, strictly: a field of the wrong kind makes
 * fromJson refuse the whole record. AndroidLibraryTrashStore relies on both directions, and there
 * a single refused record makes the entire file count as unreadable. The key names in toJson and
 * fromJson therefore have to change together.
 */
#include "services/phone_libraries/android_trash_record.h"

#include <QJsonObject>
#include <QMetaType>
#include <QVariant>

#include "services/storage/json_text.h"

namespace zandel {
namespace {

// JSON integers only: 3.0 or 1.5 are not.
std::optional<qint64> integerOf(const QJsonValue& value) {
  // The variant's type shows how the number is held, so a fraction or a text is refused instead of
  // being converted. A missing key gives an invalid variant and is refused as well.
  const QVariant variant = value.toVariant();
  if (variant.typeId() != QMetaType::LongLong) return std::nullopt;
  return variant.toLongLong();
}

// An absent text becomes a bare null and an empty one a pair of quotes, so the two stay distinct
// when read back.
QString textOrNull(const std::optional<QString>& text) { return text ? jsonQuote(*text) : QStringLiteral("null"); }

QString integerOrNull(const std::optional<qint64>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace

QByteArray AndroidTrashRecord::toJson() const {
  // Written by hand: QJsonObject would sort the keys.
  const QString text = QStringLiteral("{\"mediaStoreId\":") + QString::number(mediaStoreId) +
                       QStringLiteral(",\"photoId\":") + QString::number(photoId) + QStringLiteral(",\"fileName\":") +
                       jsonQuote(fileName) + QStringLiteral(",\"folder\":") + textOrNull(folder) +
                       QStringLiteral(",\"trashedAtUnix\":") + QString::number(trashedAtUnix) +
                       QStringLiteral(",\"expiresAtUnix\":") + integerOrNull(expiresAtUnix) +
                       QStringLiteral(",\"thumbnailPath\":") + textOrNull(thumbnailPath) + u'}';
  return text.toUtf8();
}

std::optional<AndroidTrashRecord> AndroidTrashRecord::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  // The result says whether the field is acceptable, not whether it is present: null and missing
  // leave `out` absent and still pass, while a number, say, fails.
  const auto optionalText = [&object](const char* key, std::optional<QString>& out) {
    const QJsonValue field = object.value(QLatin1String(key));
    if (field.isNull() || field.isUndefined()) return true;
    if (!field.isString()) return false;
    out = field.toString();
    return true;
  };

  const std::optional<qint64> mediaStoreId = integerOf(object.value(QStringLiteral("mediaStoreId")));
  const std::optional<qint64> photoId = integerOf(object.value(QStringLiteral("photoId")));
  const std::optional<qint64> trashedAt = integerOf(object.value(QStringLiteral("trashedAtUnix")));
  const QJsonValue fileName = object.value(QStringLiteral("fileName"));
  if (!mediaStoreId || !photoId || !trashedAt || !fileName.isString()) return std::nullopt;

  AndroidTrashRecord record;
  record.mediaStoreId = *mediaStoreId;
  record.photoId = *photoId;
  record.fileName = fileName.toString();
  record.trashedAtUnix = *trashedAt;
  if (!optionalText("folder", record.folder) || !optionalText("thumbnailPath", record.thumbnailPath)) {
    return std::nullopt;
  }
  const QJsonValue expires = object.value(QStringLiteral("expiresAtUnix"));
  if (!expires.isNull() && !expires.isUndefined()) {
    // integerOf gives nothing for a malformed value too, so null and missing are sorted out
    // beforehand; what is still absent after this call is an error.
    record.expiresAtUnix = integerOf(expires);
    if (!record.expiresAtUnix) return std::nullopt;
  }
  return record;
}

}  // namespace zandel
