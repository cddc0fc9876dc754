// The tips: the table per platform, the introduction first, the rotation and
// its cross-fade, and no fade when the system asks for less motion.
#include "screens/scan/scan_tips_carousel.h"

#include <gtest/gtest.h>

#include "l10n/app_localizations_ext.h"
#include "shell/animation_timer.h"
#include "shell/reduced_motion.h"
#include "support/animation_clock.h"

namespace zandel {
namespace {

// The clock is a member, so it is installed before a test body builds its carousel and removed
// after that carousel is gone. Reduced motion is a setting shared by the whole process, so
// TearDown clears it even when a test fails half-way.
class ScanTipsCarouselTest : public ::testing::Test {
 protected:
  void SetUp() override { AppLocalizationsX::install(AppLocalizations::resolve(QStringLiteral("en"), {})); }
  void TearDown() override { setReducedMotionForTesting(std::nullopt); }
  testing::TestAnimationClock clock;
};

// Android gets 22 of the 23 tips because autoEmptyTrash is left out there. The text check walks
// the whole table and not one platform's list, so a tip without wording fails wherever it applies.
TEST_F(ScanTipsCarouselTest, EveryTipAppliesOnTheDesktopAndPlatformSetsDropTipsElsewhere) {
  EXPECT_EQ(scanTipTable().size(), 23);
  EXPECT_EQ(scanTipsFor(UiPlatform::windows).size(), 23);
  EXPECT_EQ(scanTipsFor(UiPlatform::linux).size(), 23);
  QList<ScanTipId> android;
  for (const ScanTip& tip : scanTipsFor(UiPlatform::android)) android << tip.id;
  EXPECT_EQ(android.size(), 22);
  EXPECT_FALSE(android.contains(ScanTipId::autoEmptyTrash));
  EXPECT_EQ(scanTipsFor(UiPlatform::android).first().id, ScanTipId::intro);
  for (const ScanTip& tip : scanTipTable()) EXPECT_FALSE(scanTipText(AppLocalizationsX::l10n(), tip.id).isEmpty());
  EXPECT_EQ(scanTipText(AppLocalizationsX::l10n(), ScanTipId::intro),
            QStringLiteral("Large libraries can take a while on the first scan. Here are a few tips while you wait."));
}

TEST_F(ScanTipsCarouselTest, IntroductionFirstThenEveryTipOnceEvery12SecondsWithA400MsFade) {
  ScanTipsCarousel carousel;
  carousel.resize(480, 120);
  carousel.show();
  EXPECT_EQ(carousel.currentTip(), ScanTipId::intro);
  ASSERT_NE(carousel.rotation(), nullptr);
  EXPECT_EQ(carousel.rotation()->state(), QAbstractAnimation::Running);
  EXPECT_EQ(carousel.rotation()->duration(), 12000);

  QList<ScanTipId> seen{*carousel.currentTip()};
  carousel.advance();
  EXPECT_TRUE(carousel.isFading());
  // The clock moves in steps of at most 16 ms: 24 full steps and one of 15 make 399, just short of
  // the 400 ms fade. The next 20 ms end it.
  clock.advance(399);
  EXPECT_TRUE(carousel.isFading());
  clock.advance(20);
  EXPECT_FALSE(carousel.isFading());
  seen << *carousel.currentTip();
  // Two tips are already in the list, so the 21 turns from i = 2 to 22 complete the round of 23.
  // Each turn waits 420 ms, so no fade is still running when the next tip is asked for.
  for (int i = 2; i < 23; ++i) {
    carousel.advance();
    clock.advance(420);
    seen << *carousel.currentTip();
  }
  EXPECT_EQ(QSet<ScanTipId>(seen.begin(), seen.end()).size(), 23) << "each tip once per round";
  carousel.advance();
  EXPECT_EQ(carousel.currentTip(), ScanTipId::intro) << "after the last tip the introduction returns";
}

TEST_F(ScanTipsCarouselTest, TheRotationMovesOnWithTheAnimationClock) {
  ScanTipsCarousel carousel;
  carousel.show();
  // The rotation starts with the next frame.
  clock.advance(11980);
  EXPECT_EQ(carousel.currentTip(), ScanTipId::intro);
  // 11,980 + 40 = 12,020 ms crosses the 12 s mark. The second interval is bracketed the same way:
  // 11,960 ms stays short of it, 40 more pass it.
  clock.advance(40);
  const std::optional<ScanTipId> second = carousel.currentTip();
  EXPECT_NE(second, ScanTipId::intro);
  EXPECT_TRUE(carousel.isFading());
  clock.advance(11960);
  EXPECT_EQ(carousel.currentTip(), second);
  clock.advance(40);
  EXPECT_NE(carousel.currentTip(), second);
}

TEST_F(ScanTipsCarouselTest, TwoCarouselsDrawTheirOwnOrder) {
  // The second tip differs in most cases; ten tries make a false alarm
  // (1/22)^9 unlikely.
  bool differed = false;
  for (int i = 0; i < 10 && !differed; ++i) {
    ScanTipsCarousel a;
    ScanTipsCarousel b;
    differed = a.tips().at(1).id != b.tips().at(1).id;
  }
  EXPECT_TRUE(differed);
}

TEST_F(ScanTipsCarouselTest, ReducedMotionChangesTipsAtOnce) {
  setReducedMotionForTesting(true);
  ScanTipsCarousel carousel;
  carousel.show();
  carousel.advance();
  EXPECT_FALSE(carousel.isFading());
  EXPECT_NE(carousel.currentTip(), ScanTipId::intro);
}

TEST_F(ScanTipsCarouselTest, OneTipNeverRotatesAndNoTipsShowNothing) {
  // With a single tip there is no rotation object at all, so advance() has to work without one and
  // keep the tip.
  ScanTipsCarousel single({ScanTip{ScanTipId::intro, std::nullopt}}, nullptr);
  single.show();
  EXPECT_EQ(single.rotation(), nullptr);
  single.advance();
  EXPECT_EQ(single.currentTip(), ScanTipId::intro);
  ScanTipsCarousel none(QList<ScanTip>{}, nullptr);
  EXPECT_EQ(none.currentTip(), std::nullopt);
  EXPECT_EQ(none.heightForWidth(400), 0);
}

}  // namespace
}  // namespace zandel
