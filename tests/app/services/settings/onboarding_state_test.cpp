/*
 * Checks that coach marks already seen and the first-scan flag reach the preferences store and
 * come back after a restart, and that coach mark texts exist in the supported languages. A restart
 * is simulated inside one process: restart() resets both controllers and the app services, after
 * which a fresh load() has to take its state from the store. The tests therefore change state
 * through a controller or the store, call restart(), and look again. The copy test stands apart
 * and needs no services.
 */
#include <gtest/gtest.h>

#include "app/app_test_env.h"
#include "l10n/app_localizations.h"
#include "services/settings/coach_marks.h"
#include "services/storage/preferences_store.h"
#include "services/settings/welcome_animation.h"

namespace zandel {
namespace {

using testing::AppTestEnv;

PreferencesStore& store() { return *QCoro::waitFor(PreferencesStore::obtain()); }

class OnboardingStateTest : public ::testing::Test {
 protected:
  // Tests call instance() again after this instead of going on with a reference taken before it.
  void restart() {
    CoachMarkController::resetForTesting();
    WelcomeAnimation::resetForTesting();
    AppTestEnv::restartServices();
  }
  // Runs while env_ still exists, because members are destroyed after TearDown, and keeps
  // controller state from reaching the next test.
  void TearDown() override { restart(); }
  AppTestEnv env_;
};

TEST_F(OnboardingStateTest, CoachMarksSeenOnceAreWrittenOnceAndSurviveARestart) {
  restart();
  auto& marks = CoachMarkController::instance();
  EXPECT_FALSE(marks.loaded());
  QCoro::waitFor(marks.load());
  EXPECT_TRUE(marks.loaded());
  EXPECT_TRUE(marks.seen().isEmpty());

  QCoro::waitFor(marks.markSeen(CoachMarkId::trashBadge));
  // A second dismissal must not write: remove the key and check it stays away.
  QCoro::waitFor(store().remove(QStringLiteral("coach_marks_seen")));
  QCoro::waitFor(marks.markSeen(CoachMarkId::trashBadge));
  EXPECT_FALSE(store().contains(QStringLiteral("coach_marks_seen")));
  // The list is written whole from memory: trashBadge is in it although its key was removed from
  // the store just above, and the names stand in the order they were dismissed.
  QCoro::waitFor(marks.markSeen(CoachMarkId::swipeToDecide));
  EXPECT_EQ(store().getStringList(QStringLiteral("coach_marks_seen")),
            (QStringList{QStringLiteral("trashBadge"), QStringLiteral("swipeToDecide")}));

  restart();
  QCoro::waitFor(CoachMarkController::instance().load());
  EXPECT_TRUE(CoachMarkController::instance().isSeen(CoachMarkId::swipeToDecide));
}

TEST_F(OnboardingStateTest, StoredDuplicatesFoldAndUnknownNamesAreKept) {
  QCoro::waitFor(
      store().setStringList(QStringLiteral("coach_marks_seen"),
                            {QStringLiteral("oldMark"), QStringLiteral("trashBadge"), QStringLiteral("oldMark")}));
  restart();
  auto& marks = CoachMarkController::instance();
  QCoro::waitFor(marks.load());
  EXPECT_EQ(marks.seen(), (QStringList{QStringLiteral("oldMark"), QStringLiteral("trashBadge")}));
  // The write that adds a mark must carry oldMark along, so a name without an id is not lost on
  // the next save.
  QCoro::waitFor(marks.markSeen(CoachMarkId::photoDetails));
  EXPECT_EQ(store().getStringList(QStringLiteral("coach_marks_seen")),
            (QStringList{QStringLiteral("oldMark"), QStringLiteral("trashBadge"), QStringLiteral("photoDetails")}));

  QCoro::waitFor(marks.resetAll());
  // An absent key would read as nullopt and fail here, so resetting has to leave an empty list
  // under the key.
  EXPECT_EQ(store().getStringList(QStringLiteral("coach_marks_seen")), QStringList());
  EXPECT_TRUE(marks.loaded());
}

TEST_F(OnboardingStateTest, FirstScanDoneIsRememberedAcrossRestarts) {
  restart();
  auto& welcome = WelcomeAnimation::instance();
  QCoro::waitFor(welcome.load());
  EXPECT_TRUE(welcome.loaded());
  EXPECT_FALSE(welcome.firstScanDone());
  QCoro::waitFor(welcome.markFirstScanDone());
  restart();
  QCoro::waitFor(WelcomeAnimation::instance().load());
  EXPECT_TRUE(WelcomeAnimation::instance().firstScanDone());
}

TEST(CoachMarkCopyTest, EveryMarkHasItsTextsInEveryLanguageAndTheTrashBadgeNamesTheApp) {
  for (const LocaleTag& locale : AppLocalizations::supportedLocales()) {
    const AppLocalizations l10n = AppLocalizations::lookup(locale);
    const auto copy = coachMarkCopyFor(l10n);
    EXPECT_EQ(copy.size(), qsizetype(kCoachMarkIds.size()));
    for (CoachMarkId id : kCoachMarkIds) {
      EXPECT_FALSE(copy.value(id).title.isEmpty()) << locale.name().toStdString();
      EXPECT_FALSE(copy.value(id).message.isEmpty()) << locale.name().toStdString();
    }
    EXPECT_EQ(copy.value(CoachMarkId::trashBadge).message, l10n.coachMarkTrashBadgeMessage(QStringLiteral("Zandel")));
    // The line above would also pass if a translation dropped its placeholder, since both sides
    // would then lack the name; this one catches that.
    EXPECT_TRUE(copy.value(CoachMarkId::trashBadge).message.contains(QStringLiteral("Zandel")));
    EXPECT_EQ(copy.value(CoachMarkId::keepOnlyThis),
              (CoachMarkCopy{l10n.coachMarkKeepOnlyThisTitle(), l10n.coachMarkKeepOnlyThisMessage()}));
  }
}

}  // namespace
}  // namespace zandel
