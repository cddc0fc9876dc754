// The one-time coach marks: which the person has seen, and their texts.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace zandel {

class AppLocalizations;

// In priority order: the overlay offers the first unseen one whose anchor is on screen.
enum class CoachMarkId {
  openPhotoFullscreen,
  swipeToDecide,
  deleteAfterKeep,
  acceptSuggestedKeeper,
  keepOnlyThis,
  acceptAllSuggestions,
  sensitivitySlider,
  trashBadge,
  photoDetails,
};

inline constexpr std::array kCoachMarkIds{
    CoachMarkId::openPhotoFullscreen,   CoachMarkId::swipeToDecide, CoachMarkId::deleteAfterKeep,
    CoachMarkId::acceptSuggestedKeeper, CoachMarkId::keepOnlyThis,  CoachMarkId::acceptAllSuggestions,
    CoachMarkId::sensitivitySlider,     CoachMarkId::trashBadge,    CoachMarkId::photoDetails,
};

QString coachMarkName(CoachMarkId id);

struct CoachMarkCopy {
  QString title;
  QString message;
  bool operator==(const CoachMarkCopy&) const = default;
};

// The title and message of every coach mark in the given table's language,
// built afresh on each call.
QHash<CoachMarkId, CoachMarkCopy> coachMarkCopyFor(const AppLocalizations& l10n);

class CoachMarkController {
 public:
  static CoachMarkController& instance();

  QCoro::Task<> load();
  QCoro::Task<> markSeen(CoachMarkId id);
  QCoro::Task<> resetAll();

  // Member names in the order they were first seen; unknown names are kept.
  const QStringList& seen() const { return seen_; }
  bool isSeen(CoachMarkId id) const { return seen_.contains(coachMarkName(id)); }
  bool loaded() const { return loaded_; }

  static void resetForTesting();

 private:
  CoachMarkController() = default;
  QCoro::Task<> save();

  QStringList seen_;
  bool loaded_ = false;
};

}  // namespace zandel
