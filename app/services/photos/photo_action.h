// A person's decision on one photo, and the decisions of one review.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "wire/group_dto.h"
#include "wire/photo_dto.h"

namespace zandel {

enum class PhotoAction { keep, remove };

// Photo id → decision; a photo without an entry is undecided.
using PhotoDecisions = QHash<qint64, PhotoAction>;

// The engine's strings: "keep" and "delete".
QString engineName(PhotoAction action);
std::optional<PhotoAction> photoActionFromEngineName(const QString& name);
// "PhotoAction.keep", "PhotoAction.delete".
QString enumText(PhotoAction action);

// The other photos of the group, in group order, that are marked keep.
QList<PhotoDto> keptOthersInGroup(const GroupDto& group, const PhotoDto& photo, const PhotoDecisions& decisions);

}  // namespace zandel
