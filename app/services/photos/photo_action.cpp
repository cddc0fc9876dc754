/*
 * Translates photo decisions to and from the engine's strings and picks out the other kept photos
 * of a group.
 */
#include "services/photos/photo_action.h"

namespace zandel {

QString engineName(PhotoAction action) {
  return action == PhotoAction::keep ? QStringLiteral("keep") : QStringLiteral("delete");
}

std::optional<PhotoAction> photoActionFromEngineName(const QString& name) {
  // The match is exact, so any other spelling, such as "Keep", gives nullopt instead of a default
  // decision.
  if (name == QLatin1String("keep")) return PhotoAction::keep;
  if (name == QLatin1String("delete")) return PhotoAction::remove;
  return std::nullopt;
}

QString enumText(PhotoAction action) { return QStringLiteral("PhotoAction.") + engineName(action); }

QList<PhotoDto> keptOthersInGroup(const GroupDto& group, const PhotoDto& photo, const PhotoDecisions& decisions) {
  QList<PhotoDto> kept;
  if (!group.photos) return kept;
  for (const PhotoDto& other : *group.photos) {
    if (other.id == photo.id) continue;
    const auto decision = decisions.constFind(other.id);
    // An undecided photo has no entry in the hash, so it is left out just like one marked remove.
    if (decision != decisions.cend() && *decision == PhotoAction::keep) kept.append(other);
  }
  return kept;
}

}  // namespace zandel
