// Semantic versions (major.minor.patch[-pre.release][+build.meta]) and the
// order the update check uses: build metadata counts, a version with it is
// greater than the same version without.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zandel {

class SemanticVersion {
 public:
  // nullopt for anything that is not exactly a semantic version.
  static std::optional<SemanticVersion> parse(const QString& text);

  // Negative, zero or positive as this version is lower than, equal to or
  // greater than the other.
  int compare(const SemanticVersion& other) const;

 private:
  qint64 major_ = 0;
  qint64 minor_ = 0;
  qint64 patch_ = 0;
  QStringList preRelease_;
  QStringList build_;
};

// True when `latest` is a greater version than `current`; false when either
// is not a semantic version.
bool isNewerVersion(const QString& latest, const QString& current);

}  // namespace zandel
