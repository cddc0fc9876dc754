// The update site's manifest: the product name and, per platform key, the
// release offered (or none).
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include "ordered_json/json_value.h"
#include "zandel_ui_kit/update_release.h"

namespace zandel {

struct UpdateManifest {
  QString productName;
  QList<QPair<QString, std::optional<UpdateRelease>>> platforms;

  // The release for a platform key; none for a missing key or a null entry.
  std::optional<UpdateRelease> operator[](const QString& platformKey) const;

  // Validates the whole document; fails with UpdateManifestError.
  static UpdateManifest fromJson(const JsonValue& object);
};

}  // namespace zandel
