/*
 * Decides when a banner asking the user to share the app may appear, and checks what its buttons
 * leave behind. The policy is tested first on plain numbers and times; the banner tests then go
 * through maybeShowSharePrompt(), which keeps its counters in the preferences store. Each cleanup
 * therefore builds on the ones before it in the same test, and their order matters. Time comes
 * from a clock the fixture moves by hand, so months pass at once.
 */
#include "widgets/share_prompt.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/accessible_names.h"
#include "app/app_test_env.h"
#include "app/screens/screen_test_support.h"
#include "services/core/clock.h"
#include "services/storage/preferences_store.h"
#include "support/await.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

// One day in milliseconds. The product, 86,400,000, still fits an int, but sixty days make
// 5,184,000,000, which needs the 64-bit type.
constexpr qint64 kDay = 24 * 60 * 60 * 1000;

TEST(SharePromptPolicy, ShowsFromTheSecondBigCleanupAtMostThreeTimesSixtyDaysApart) {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(1791460800000);
  struct Case {
    qint64 bigCleanups;
    bool done;
    std::optional<QDateTime> lastShown;
    qint64 shows;
    bool show;
  };
  // The first big cleanup never prompts, the second does, and a finished prompt stays away.
  // Exactly sixty days since the last banner are enough, while one millisecond less is not. After
  // three shows the waiting time no longer matters.
  const Case cases[] = {
      {1, false, std::nullopt, 0, false},
      {2, false, std::nullopt, 0, true},
      {2, true, std::nullopt, 0, false},
      {5, false, now.addMSecs(-60 * kDay), 2, true},
      {5, false, now.addMSecs(-60 * kDay + 1), 1, false},
      {5, false, now.addMSecs(-60 * kDay), 3, false},
      {5, false, now.addMSecs(kDay), 0, false},  // a last show in the future is too recent
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SharePromptPolicy::shouldShow(c.bigCleanups, c.done, c.lastShown, now, c.shows), c.show)
        << c.bigCleanups << " " << c.shows;
  }
  // Either measure is enough by itself: 50 photos with no bytes freed, or 500 × 1024 × 1024 =
  // 524288000 bytes from a single photo. One less of both fails.
  EXPECT_TRUE(SharePromptPolicy::isBigCleanup(0, 50));
  EXPECT_TRUE(SharePromptPolicy::isBigCleanup(524288000, 1));
  EXPECT_FALSE(SharePromptPolicy::isBigCleanup(524287999, 49));
}

class SharePromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useEnglish();
    // The lambda reads the member on each call, so adding to now in a test moves the time for all
    // code that asks the clock.
    Clock::setForTesting([this] { return now; });
    screen.resize(900, 600);
    screen.show();
  }
  // The clock lambda points into this fixture and must be gone before the fixture is.
  void TearDown() override {
    Clock::setForTesting({});
    setUrlOpenerForTesting({});
  }
  PreferencesStore* prefs() { return await(PreferencesStore::obtain()); }
  SharePromptBanner* banner() { return screen.findChild<SharePromptBanner*>(QStringLiteral("sharePrompt.banner")); }
  bool cleanup(qint64 bytes, qint64 photos) { return await(maybeShowSharePrompt(&screen, bytes, photos)); }
  // Clicks a button of the banner and waits until the banner has left the screen. The assertion
  // ends only this helper, so a test goes on after a failure here.
  void clickBanner(const QString& name) {
    QTest::mouseClick(banner()->findChild<QPushButton*>(name), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return banner() == nullptr; }));
  }

  // Declared ahead of the screen, so it is set up before the screen exists and torn down after it.
  testing::AppTestEnv env;
  Clock::TimePoint now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1791460800000));
  QWidget screen;
};

TEST_F(SharePromptTest, ASmallCleanupStoresNothing) {
  EXPECT_FALSE(cleanup(524287999, 49));
  EXPECT_FALSE(prefs()->contains(QStringLiteral("share_prompt_big_cleanups")));
  EXPECT_FALSE(prefs()->contains(QStringLiteral("share_prompt_shows")));
}

TEST_F(SharePromptTest, TheSecondBigCleanupShowsTheBannerThenSixtyDaysPassBeforeTheNext) {
  EXPECT_FALSE(cleanup(0, 50));
  EXPECT_EQ(prefs()->getInt(QStringLiteral("share_prompt_big_cleanups")), 1);
  EXPECT_EQ(banner(), nullptr);

  EXPECT_TRUE(cleanup(0, 50));
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->findChild<QLabel*>(QStringLiteral("sharePrompt.title"))->text(),
            QStringLiteral("You just cleared out 50 photos."));
  EXPECT_EQ(banner()->findChild<QLabel*>(QStringLiteral("sharePrompt.body"))->text(),
            QStringLiteral("Know someone with too many photos? Send them Zandel."));
  EXPECT_EQ(testing::accessibleNameProblems(banner()), "");
  EXPECT_EQ(testing::spokenName(banner()), QStringLiteral("You just cleared out 50 photos."));
  EXPECT_EQ(prefs()->getInt(QStringLiteral("share_prompt_last_shown_ms")), 1791460800000);
  clickBanner(QStringLiteral("sharePrompt.later"));
  EXPECT_FALSE(prefs()->contains(QStringLiteral("share_prompt_done")));

  // One day too early, so even 500 photos bring no banner. The loop then adds 60 days twice: the
  // second banner comes on day 119 and the third on day 179, exactly 60 days after the second.
  now += std::chrono::days(59);
  EXPECT_FALSE(cleanup(0, 500));
  for (int shown = 2; shown <= 3; ++shown) {
    now += std::chrono::days(60);
    EXPECT_TRUE(cleanup(524288000, 1)) << shown;  // 500 MiB freed is big, whatever the count
  }
  EXPECT_EQ(prefs()->getInt(QStringLiteral("share_prompt_shows")), 3);
  // The waiting time is long over, so only the count of three can refuse here.
  now += std::chrono::days(365);
  EXPECT_FALSE(cleanup(0, 80));  // three banners in all
}

TEST_F(SharePromptTest, NeverAndSharingEndThePromptsForGood) {
  for (const QString& button : {QStringLiteral("sharePrompt.never"), QStringLiteral("sharePrompt.share")}) {
    SCOPED_TRACE(button.toStdString());
    // Puts the store back to the state after one big cleanup, so that the next one is the second.
    // Without this the second round would begin with the prompts already ended by the first.
    await(prefs()->remove(QStringLiteral("share_prompt_done")));
    await(prefs()->remove(QStringLiteral("share_prompt_last_shown_ms")));
    await(prefs()->setInt(QStringLiteral("share_prompt_shows"), 0));
    await(prefs()->setInt(QStringLiteral("share_prompt_big_cleanups"), 1));
    // Sharing succeeds without starting a mail program.
    setUrlOpenerForTesting([](const QUrl&) { return true; });
    ASSERT_TRUE(cleanup(0, 60));
    clickBanner(button);
    ASSERT_TRUE(waitUntil([&] { return prefs()->getBool(QStringLiteral("share_prompt_done")) == true; }));
    // More than sixty days on and with only one banner shown, nothing but the stored end of the
    // prompts can refuse.
    now += std::chrono::days(61);
    EXPECT_FALSE(cleanup(0, 60));
  }
}

}  // namespace
}  // namespace zandel
