/*
 * Remembers which coach marks have been seen and supplies the title and message of each mark. One
 * controller, created on first request, holds the list of seen names; load fills it from the
 * preferences store, while markSeen and resetAll change it in memory first and then save the whole
 * list. Marks are recorded by name, not by number, so reordering the ids leaves the saved list
 * valid.
 */
#include "services/settings/coach_marks.h"
#include "services/app_info/package_info.h"

#include <memory>

#include "l10n/app_localizations.h"
#include "services/storage/preferences_store.h"

namespace zandel {
namespace {
const QString kSeenKey = QStringLiteral("coach_marks_seen");

// Returned by reference so that instance() can fill the slot and resetForTesting() can empty it.
std::unique_ptr<CoachMarkController>& instanceSlot() {
  static std::unique_ptr<CoachMarkController> controller;
  return controller;
}
}  // namespace

// The texts are taken from `l10n` at the time of the call, so after a language change the map has
// to be built again.
QHash<CoachMarkId, CoachMarkCopy> coachMarkCopyFor(const AppLocalizations& l10n) {
  return {
      {CoachMarkId::openPhotoFullscreen,
       {l10n.coachMarkOpenPhotoFullscreenTitle(), l10n.coachMarkOpenPhotoFullscreenMessage()}},
      {CoachMarkId::swipeToDecide, {l10n.coachMarkSwipeToDecideTitle(), l10n.coachMarkSwipeToDecideMessage()}},
      {CoachMarkId::deleteAfterKeep, {l10n.coachMarkDeleteAfterKeepTitle(), l10n.coachMarkDeleteAfterKeepMessage()}},
      {CoachMarkId::acceptSuggestedKeeper,
       {l10n.coachMarkAcceptSuggestedKeeperTitle(), l10n.coachMarkAcceptSuggestedKeeperMessage()}},
      {CoachMarkId::keepOnlyThis, {l10n.coachMarkKeepOnlyThisTitle(), l10n.coachMarkKeepOnlyThisMessage()}},
      {CoachMarkId::acceptAllSuggestions,
       {l10n.coachMarkAcceptAllSuggestionsTitle(), l10n.coachMarkAcceptAllSuggestionsMessage()}},
      {CoachMarkId::sensitivitySlider,
       {l10n.coachMarkSensitivitySliderTitle(), l10n.coachMarkSensitivitySliderMessage()}},
      {CoachMarkId::trashBadge, {l10n.coachMarkTrashBadgeTitle(), l10n.coachMarkTrashBadgeMessage(kAppName)}},
      {CoachMarkId::photoDetails, {l10n.coachMarkPhotoDetailsTitle(), l10n.coachMarkPhotoDetailsMessage()}},
  };
}

// These names are what the store holds: after a rename, a mark already seen would count as unseen.
QString coachMarkName(CoachMarkId id) {
  switch (id) {
    case CoachMarkId::openPhotoFullscreen:
      return QStringLiteral("openPhotoFullscreen");
    case CoachMarkId::swipeToDecide:
      return QStringLiteral("swipeToDecide");
    case CoachMarkId::deleteAfterKeep:
      return QStringLiteral("deleteAfterKeep");
    case CoachMarkId::acceptSuggestedKeeper:
      return QStringLiteral("acceptSuggestedKeeper");
    case CoachMarkId::keepOnlyThis:
      return QStringLiteral("keepOnlyThis");
    case CoachMarkId::acceptAllSuggestions:
      return QStringLiteral("acceptAllSuggestions");
    case CoachMarkId::sensitivitySlider:
      return QStringLiteral("sensitivitySlider");
    case CoachMarkId::trashBadge:
      return QStringLiteral("trashBadge");
    case CoachMarkId::photoDetails:
      return QStringLiteral("photoDetails");
  }
  return {};
}

CoachMarkController& CoachMarkController::instance() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new CoachMarkController());
  return *slot;
}

// Destroys the controller, so a reference taken from instance() earlier must not be used
// afterwards; the next instance() call creates a new one.
void CoachMarkController::resetForTesting() { instanceSlot().reset(); }

QCoro::Task<> CoachMarkController::load() {
  PreferencesStore* store = co_await PreferencesStore::obtain();
  QStringList seen;
  // Drops repeated names and keeps the first of each. A name that matches no id stays in the list
  // and is written back by the next save.
  for (const QString& name : store->getStringList(kSeenKey).value_or(QStringList())) {
    if (!seen.contains(name)) seen << name;
  }
  seen_ = seen;
  loaded_ = true;
}

QCoro::Task<> CoachMarkController::markSeen(CoachMarkId id) {
  const QString name = coachMarkName(id);
  if (seen_.contains(name)) co_return;
  // Added before the write is awaited, so a second call for the same mark meanwhile returns
  // without another save.
  seen_ << name;
  co_await save();
}

QCoro::Task<> CoachMarkController::resetAll() {
  seen_.clear();
  co_await save();
}

QCoro::Task<> CoachMarkController::save() {
  PreferencesStore* store = co_await PreferencesStore::obtain();
  // The set as it is when the store takes the write, so the last save holds every mark.
  co_await store->setStringList(kSeenKey, seen_);
}

}  // namespace zandel
