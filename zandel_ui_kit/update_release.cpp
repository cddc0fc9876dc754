/*
 * Checks one release entry of the manifest and keeps three of its members. fromJson() requires
 * "latest", passes the optional members through checkOptional() and then copies out the address
 * and the notes. The other known members are checked but dropped, and unknown ones are ignored.
 */
#include "zandel_ui_kit/update_release.h"

namespace zandel {
namespace {

enum class Expect { text, integer, boolean };

// "Optional" means absent or null; anything else must have the right type.
// An integer is a number written without fraction or exponent.
void checkOptional(const JsonValue& entry, const char* key, Expect expect) {
  const JsonValue* value = entry.find(QString::fromLatin1(key));
  if (!value || value->isNull()) return;
  // With Expect::integer, 12 passes while the text "12" and the number 1.5 throw.
  const bool ok = (expect == Expect::text && value->isString()) || (expect == Expect::integer && value->isInteger()) ||
                  (expect == Expect::boolean && value->isBool());
  if (!ok) throw UpdateManifestError(std::string("release member of the wrong type: ") + key);
}

std::optional<QString> optionalText(const JsonValue& entry, const char* key) {
  // Does not test the type itself, so checkOptional() must have accepted the same key as a text
  // first.
  const JsonValue* value = entry.find(QString::fromLatin1(key));
  if (!value || value->isNull()) return std::nullopt;
  return value->toString();
}

}  // namespace

UpdateRelease UpdateRelease::fromJson(const JsonValue& entry) {
  if (!entry.isObject()) throw UpdateManifestError("release is not an object");
  const JsonValue* latest = entry.find(u"latest");
  if (!latest || !latest->isString()) throw UpdateManifestError("release without latest");
  checkOptional(entry, "build", Expect::integer);
  checkOptional(entry, "minSupported", Expect::text);
  checkOptional(entry, "minOsVersion", Expect::text);
  checkOptional(entry, "mandatory", Expect::boolean);
  checkOptional(entry, "rolloutPercentage", Expect::integer);
  checkOptional(entry, "releasedAt", Expect::text);
  checkOptional(entry, "url", Expect::text);
  checkOptional(entry, "fileSize", Expect::integer);
  checkOptional(entry, "sha256", Expect::text);
  checkOptional(entry, "signature", Expect::text);
  checkOptional(entry, "notes", Expect::text);
  checkOptional(entry, "notesUrl", Expect::text);
  // The order must follow the struct's fields: url and notes have the same type, so swapping them
  // would still compile.
  return UpdateRelease{latest->toString(), optionalText(entry, "url"), optionalText(entry, "notes")};
}

}  // namespace zandel
