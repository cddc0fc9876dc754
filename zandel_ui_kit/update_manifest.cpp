/*
 * Turns a JSON object into a product name and a list of platform entries. fromJson() first reads
 * each member outside the three reserved names as a platform, then requires those three with their
 * types. An exception from UpdateRelease::fromJson() passes through, so one bad entry rejects the
 * whole manifest, even if it belongs to another platform.
 */
#include "zandel_ui_kit/update_manifest.h"

namespace zandel {

std::optional<UpdateRelease> UpdateManifest::operator[](const QString& platformKey) const {
  for (const auto& [key, release] : platforms) {
    // Should the list hold a key twice, the first entry wins.
    if (key == platformKey) return release;
  }
  return std::nullopt;
}

UpdateManifest UpdateManifest::fromJson(const JsonValue& object) {
  if (!object.isObject()) throw UpdateManifestError("manifest is not an object");
  UpdateManifest manifest;
  for (const auto& [key, value] : object.toObject()) {
    if (key == QLatin1String("schemaVersion") || key == QLatin1String("id") || key == QLatin1String("productName")) {
      continue;
    }
    // Every other member names a platform: a release entry, or null for none.
    if (value.isNull()) {
      manifest.platforms.append({key, std::nullopt});
    } else if (value.isObject()) {
      manifest.platforms.append({key, UpdateRelease::fromJson(value)});
    } else {
      throw UpdateManifestError("platform member is neither an object nor null");
    }
  }
  // schemaVersion and id are checked for their type only and not kept.
  const JsonValue* schemaVersion = object.find(u"schemaVersion");
  const JsonValue* id = object.find(u"id");
  const JsonValue* productName = object.find(u"productName");
  if (!schemaVersion || !schemaVersion->isInteger()) throw UpdateManifestError("schemaVersion is not an integer");
  if (!id || !id->isString()) throw UpdateManifestError("id is not a text");
  if (!productName || !productName->isString()) throw UpdateManifestError("productName is not a text");
  manifest.productName = productName->toString();
  return manifest;
}

}  // namespace zandel
