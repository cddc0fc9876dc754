// One platform's release as the update manifest lists it.
#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

#include "ordered_json/json_value.h"

namespace zandel {

class UpdateManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UpdateRelease {
  QString latest;                // the newest version, a semantic version
  std::optional<QString> url;    // the download address
  std::optional<QString> notes;  // release notes

  // Requires "latest" as a text and checks the type of every known optional
  // member; fails with UpdateManifestError.
  static UpdateRelease fromJson(const JsonValue& entry);

  friend bool operator==(const UpdateRelease&, const UpdateRelease&) = default;
};

}  // namespace zandel
