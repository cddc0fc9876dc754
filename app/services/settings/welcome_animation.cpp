/*
 * Keeps the flag for a completed first scan both in memory and in the preferences store. Until
 * load() has finished, the flag says nothing about earlier sessions.
 */
#include "services/settings/welcome_animation.h"

#include <memory>

#include "services/storage/preferences_store.h"

namespace zandel {
namespace {
const QString kFirstScanDoneKey = QStringLiteral("first_scan_done");

std::unique_ptr<WelcomeAnimation>& instanceSlot() {
  static std::unique_ptr<WelcomeAnimation> welcome;
  return welcome;
}
}  // namespace

WelcomeAnimation& WelcomeAnimation::instance() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new WelcomeAnimation());
  return *slot;
}

// Destroys the object, so references taken earlier become invalid; the next instance() call starts
// with both flags false.
void WelcomeAnimation::resetForTesting() { instanceSlot().reset(); }

QCoro::Task<> WelcomeAnimation::load() {
  PreferencesStore* store = co_await PreferencesStore::obtain();
  firstScanDone_ = store->getBool(kFirstScanDoneKey).value_or(false);
  loaded_ = true;
}

QCoro::Task<> WelcomeAnimation::markFirstScanDone() {
  if (firstScanDone_) co_return;
  // Set before the first suspension, so a second call made while the store is being obtained
  // returns at once.
  firstScanDone_ = true;
  PreferencesStore* store = co_await PreferencesStore::obtain();
  co_await store->setBool(kFirstScanDoneKey, true);
}

}  // namespace zandel
