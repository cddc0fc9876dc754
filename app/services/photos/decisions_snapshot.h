// The decisions of some photos at one moment: what every undo of decisions
// writes back. Photos keep the order they were captured in; a photo without a
// decision is captured as none, so restoring clears it.
#pragma once

#include <QList>

#include <optional>

#include "services/photos/photo_action.h"

namespace zandel {

struct CapturedDecision {
  PhotoDto photo;
  std::optional<PhotoAction> decision;
  bool operator==(const CapturedDecision&) const = default;
};

struct DecisionsSnapshot {
  QList<CapturedDecision> entries;

  bool contains(qint64 photoId) const {
    for (const CapturedDecision& entry : entries) {
      if (entry.photo.id == photoId) return true;
    }
    return false;
  }
  bool isEmpty() const { return entries.isEmpty(); }
  bool operator==(const DecisionsSnapshot&) const = default;
};

}  // namespace zandel
