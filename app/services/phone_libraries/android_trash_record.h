// One Android media store photo that a commit sent to the platform's trash.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zandel {

struct AndroidTrashRecord {
  qint64 mediaStoreId = 0;  // the store's key
  qint64 photoId = 0;       // the engine's photo id, whose decision a restore clears
  QString fileName;         // empty when none is known
  std::optional<QString> folder;
  qint64 trashedAtUnix = 0;             // seconds since the Unix epoch
  std::optional<qint64> expiresAtUnix;  // when the platform purges it
  std::optional<QString> thumbnailPath;

  // The seven keys in this order, an absent value written as null.
  QByteArray toJson() const;
  // Absent unless "mediaStoreId", "photoId" and "trashedAtUnix" are integers,
  // "fileName" a text, "folder" and "thumbnailPath" texts or null or missing,
  // and "expiresAtUnix" an integer or null or missing.
  static std::optional<AndroidTrashRecord> fromJson(const QJsonValue& value);

  friend bool operator==(const AndroidTrashRecord&, const AndroidTrashRecord&) = default;
};

}  // namespace zandel
