// One asset of the Apple photo library as the native side reports it.
#pragma once

#include <QString>

#include <optional>

#include "services/platform/method_channel.h"

namespace zandel {

struct MacosPhoto {
  QString id;  // the asset's local identifier
  QString filename;
  QString uti;
  qint64 size = 0;                 // bytes; 0 when not reported
  std::optional<qint64> modified;  // the library's stamp; tells an edited asset from its old copy

  // "id" a required text whose mirror name stays inside the mirror folder
  // (no "\", not "." or ".." once "/" is encoded); "filename" and "uti"
  // optional texts; "size" and "modified" optional integers. Fails with
  // LibraryReplyError.
  static MacosPhoto fromMap(const ChannelValue& map);

  friend bool operator==(const MacosPhoto&, const MacosPhoto&) = default;
};

}  // namespace zandel
