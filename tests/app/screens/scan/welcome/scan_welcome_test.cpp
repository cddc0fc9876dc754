/*
 * Follows the welcome scene from its start to the logo's pop, with time moved by hand. The scene
 * measures the room above its anchor, plays, holds its last picture, fades the wordmark, then
 * sends a flight to the header logo. The controller is the state they share: it says whether the
 * logo is hidden, hands out the autoplay and counts landings. The logo must come back on every way
 * out, but it pops only after a landing. Window layout has to be done before the scene can
 * measure, so the tests let the event loop run in between.
 */
#include "screens/scan/welcome/scan_welcome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "screens/scan/welcome/scan_header_logo.h"
#include "screens/scan/welcome/scan_welcome_anchor.h"
#include "screens/scan/welcome/scan_welcome_controller.h"
#include "shell/reduced_motion.h"
#include "support/animation_clock.h"

namespace zandel {
namespace {

using testing::TestAnimationClock;

TEST(WelcomeSceneSize, FollowsTheRoomAboveTheAnchor) {
  // The room is used as it is from 72 to 150 px, larger room is capped at 150, and below 72 there
  // is no scene. A negative room is handled like a small one.
  const std::pair<int, std::optional<int>> cases[] = {{100, 100}, {300, 150},         {150, 150},
                                                      {72, 72},   {71, std::nullopt}, {-5, std::nullopt}};
  for (const auto& [room, size] : cases) EXPECT_EQ(welcomeSceneSize(room), size) << room;
}

TEST(WelcomeAutoplay, OnlyWhenLoadedBeforeTheFirstScanAndWithMotion) {
  // Only this combination allows autoplay; each of the next three lines flips one flag and must be
  // refused.
  EXPECT_TRUE(welcomeAutoplayAllowed(true, false, false));
  EXPECT_FALSE(welcomeAutoplayAllowed(false, false, false));
  EXPECT_FALSE(welcomeAutoplayAllowed(true, true, false));
  EXPECT_FALSE(welcomeAutoplayAllowed(true, false, true));
  setReducedMotionForTesting(true);
  EXPECT_FALSE(welcomeAutoplayAllowedNow());
  // This test has no fixture to clean up after it, so it puts the shared setting back itself.
  setReducedMotionForTesting(std::nullopt);
  ScanWelcomeController controller(false);
  EXPECT_FALSE(controller.logoHidden());
  EXPECT_FALSE(controller.takeAutoplay());
}

TEST(WelcomeWordmark, RisesAndFadesInBetween3150And3650) {
  EXPECT_EQ(welcomeWordmarkReveal(3150), 0);
  // 3,400 is half of the 500 ms rise. The curve slows towards its end: 1 - 0.5 cubed = 0.875.
  EXPECT_NEAR(welcomeWordmarkReveal(3400), 1 - 0.125, 1e-9);
  EXPECT_EQ(welcomeWordmarkReveal(3650), 1);
}

// A scan screen in miniature: an app bar with the logo over a body whose
// anchor sits `anchorTop` px down.
class WelcomeSceneTest : public ::testing::Test {
 protected:
  // Builds in the order the scene depends on: the controller, the laid out and shown window, the
  // motion setting, and the scene last. The spacer's fixed height places the anchor. The final run
  // of the event loop gives the new scene the chance to measure and start. With showWindow false
  // the scene is created in a window without a shown layout.
  void build(bool autoplay, int anchorTop, bool reducedMotion = false, bool showWindow = true) {
    controller_ = std::make_unique<ScanWelcomeController>(autoplay);
    window_ = std::make_unique<QWidget>();
    window_->resize(800, 600);
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(window_.get());
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    logo_ = new ScanHeaderLogo(controller_.get(), QStringLiteral("Play the Zandel animation"), bar);
    barRow->addWidget(logo_);
    barRow->addStretch();
    column->addWidget(bar);
    stack_ = new QWidget(window_.get());
    body_ = new QVBoxLayout(stack_);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    spacer_ = new QWidget(stack_);
    spacer_->setFixedHeight(anchorTop);
    body_->addWidget(spacer_);
    anchor_ = new ScanWelcomeAnchor(stack_);
    body_->addWidget(anchor_);
    body_->addStretch();
    column->addWidget(stack_, 1);
    if (showWindow) window_->show();
    QCoreApplication::processEvents();
    setReducedMotionForTesting(reducedMotion);
    scene_ = new ScanWelcome(controller_.get(), logo_, anchor_, stack_, QStringLiteral("Zandel keeps the best photo"));
    QCoreApplication::processEvents();
  }

  // The scene goes first because it was given pointers to the controller, the logo and the anchor.
  // The window then deletes its child widgets, among them the logo, which was given the controller
  // too, so the controller goes last.
  void TearDown() override {
    setReducedMotionForTesting(std::nullopt);
    delete scene_.data();
    window_.reset();
    controller_.reset();
  }

  // Declared first, so it is installed before any widget exists and removed after the others are
  // gone.
  TestAnimationClock clock_;
  std::unique_ptr<ScanWelcomeController> controller_;
  std::unique_ptr<QWidget> window_;
  ScanHeaderLogo* logo_ = nullptr;
  QWidget* stack_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QWidget* spacer_ = nullptr;
  ScanWelcomeAnchor* anchor_ = nullptr;
  // Clears itself when the scene is deleted, so TearDown's delete does nothing after a test that
  // removed the scene itself.
  QPointer<ScanWelcome> scene_;
};

TEST_F(WelcomeSceneTest, SizesItselfToTheRoomAndHangsAboveTheAnchor) {
  // 28 px of the room above the anchor are not for the scene: 16 lie between scene and anchor, 12
  // above the scene. 128 - 28 leaves 100, and the top is 128 - 16 - 100 = 12.
  build(true, 100 + 28);
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::playing);
  EXPECT_EQ(scene_->sceneSize(), 100);
  EXPECT_TRUE(scene_->isVisible());
  EXPECT_EQ(scene_->geometry(), QRect(400 - 50, 128 - 16 - 100, 100, 100));
  EXPECT_TRUE(controller_->logoHidden());
  clock_.advance(411);
  // Scene time is not clock time: 411 ms on the clock give about 370 in the scene. The tolerance
  // is a little more than one 16 ms step.
  EXPECT_NEAR(scene_->sceneTime(), 370, 20);

  // The anchor moves down (a resize, new layout): the scene follows and grows.
  spacer_->setFixedHeight(400);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(scene_->sceneSize(), 150);
  EXPECT_EQ(scene_->geometry().bottom() + 1, 400 - 16);
  EXPECT_EQ(scene_->x() + scene_->width() / 2, anchor_->mapTo(stack_, QPoint(anchor_->width() / 2, 0)).x());
}

TEST_F(WelcomeSceneTest, TooLittleRoomShowsNothingAndRevealsTheLogoWithoutAPop) {
  // 99 - 28 leaves 71 px, one less than the smallest scene.
  build(true, 71 + 28);
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::gone);
  EXPECT_FALSE(scene_->isVisible());
  QCoreApplication::processEvents();
  EXPECT_FALSE(controller_->logoHidden());
  EXPECT_EQ(controller_->landings(), 0);
  EXPECT_EQ(logo_->currentScale(), 1.0);
}

TEST_F(WelcomeSceneTest, TapSkipsToTheEndThenHoldsFadesFliesAndPopsTheLogo) {
  build(true, 300);
  clock_.advance(500);
  QTest::mouseClick(scene_, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(scene_->sceneTime(), 3700);

  // From the tap on, the last picture holds for 450 ms and the wordmark fades for 200. The checks
  // fall on both sides of each end: 420 and 480 around 450, then 630 and 690 around 650.
  clock_.advance(420);
  EXPECT_FALSE(scene_->wordmarkHidden());
  clock_.advance(60);
  EXPECT_TRUE(scene_->wordmarkHidden());
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::playing);
  clock_.advance(150);
  EXPECT_FALSE(scene_->flight());
  clock_.advance(60);
  ASSERT_TRUE(scene_->flight());
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::flying);
  EXPECT_TRUE(controller_->logoHidden());

  // The flight lasts 650 ms, so it lands 1,300 ms after the tap. The clock stands at 1,290 after
  // this step and at 1,360 after the next.
  clock_.advance(600);
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::flying);
  clock_.advance(70);
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::gone);
  EXPECT_FALSE(scene_->flight());
  EXPECT_EQ(controller_->landings(), 1);
  EXPECT_FALSE(controller_->logoHidden());
  EXPECT_GT(logo_->currentScale(), 1.15) << logo_->currentScale();
  // The pop settles gradually: 180 ms later the logo is still slightly large, and after 380 ms it
  // is back at exactly 1.
  clock_.advance(180);
  EXPECT_GT(logo_->currentScale(), 1.0);
  EXPECT_LT(logo_->currentScale(), 1.1);
  clock_.advance(200);
  EXPECT_DOUBLE_EQ(logo_->currentScale(), 1.0);

  // A tap on the logo plays it again from the start, and lands again.
  QTest::mouseClick(logo_, Qt::LeftButton);
  // The logo is hidden at once on the tap, while the scene's new start is checked only after a
  // turn of the event loop.
  EXPECT_TRUE(controller_->logoHidden());
  QCoreApplication::processEvents();
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::playing);
  EXPECT_EQ(scene_->sceneTime(), 0);
  EXPECT_FALSE(scene_->wordmarkHidden());
  // Replaying while it plays does nothing.
  controller_->replay();
  // The full play, then hold, fade and flight. Only 30 ms are added, so the logo's size is read
  // near the top of its pop.
  clock_.advance(ScanWelcome::kPlayMs + 450 + 200 + 650 + 30);
  EXPECT_EQ(controller_->landings(), 2) << int(scene_->phase()) << " " << scene_->sceneTime();
  EXPECT_GT(logo_->currentScale(), 1.15);
}

TEST_F(WelcomeSceneTest, ReducedMotionNeverPlaysNorReplays) {
  build(false, 300, true);
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::gone);
  controller_->replay();
  QCoreApplication::processEvents();
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::gone);
  EXPECT_FALSE(controller_->logoHidden());
}

TEST_F(WelcomeSceneTest, ReducedMotionTurnedOnStopsThePlayingScene) {
  build(true, 300);
  clock_.advance(200);
  setReducedMotionForTesting(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::gone);
  EXPECT_FALSE(controller_->logoHidden());
  EXPECT_EQ(controller_->landings(), 0);
}

// A scan starting mid-scene hides the anchor (the scene stops) and removes the
// scene in the same turn: the logo still comes back.
TEST_F(WelcomeSceneTest, ASceneStoppedAndRemovedAtOnceStillShowsTheLogo) {
  build(true, 300);
  clock_.advance(200);
  ASSERT_TRUE(controller_->logoHidden());
  setReducedMotionForTesting(true);
  // Deleted before any event is processed, so bringing the logo back can't depend on the scene
  // being alive in the next turn.
  delete scene_.data();
  QCoreApplication::processEvents();
  EXPECT_FALSE(controller_->logoHidden());
}

TEST_F(WelcomeSceneTest, RemovingTheSceneMidFlightDropsTheFlightAndShowsTheLogoWithoutAPop) {
  build(true, 300);
  QTest::mouseClick(scene_, Qt::LeftButton);
  // 50 ms into the flight, well before its end at 650.
  clock_.advance(450 + 200 + 50);
  ASSERT_EQ(scene_->phase(), ScanWelcome::Phase::flying);
  QPointer<QWidget> flight = scene_->flight();
  delete scene_.data();
  QCoreApplication::processEvents();
  EXPECT_FALSE(flight);
  EXPECT_FALSE(controller_->logoHidden());
  // Longer than the rest of the flight, to show that no late landing arrives from the removed one.
  clock_.advance(1000);
  EXPECT_EQ(controller_->landings(), 0);
  EXPECT_EQ(logo_->currentScale(), 1.0);
  controller_->replay();  // no live scene: nothing happens
  EXPECT_FALSE(controller_->logoHidden());
}

TEST_F(WelcomeSceneTest, WaitsForTheWindowToShowBeforeMeasuring) {
  build(true, 300, false, /*showWindow=*/false);
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::playing);
  // The scene counts as playing but has no size until the window is shown and laid out.
  EXPECT_FALSE(scene_->sceneSize());
  window_->show();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(scene_->sceneSize(), 150);
}

TEST_F(WelcomeSceneTest, AutoplaysOnlyOncePerController) {
  build(true, 300);
  delete scene_.data();
  QCoreApplication::processEvents();
  // The controller's autoplay was used up by the first scene, so a second scene on the same
  // controller stays gone.
  scene_ = new ScanWelcome(controller_.get(), logo_, anchor_, stack_, QString());
  QCoreApplication::processEvents();
  EXPECT_EQ(scene_->phase(), ScanWelcome::Phase::gone);
}

}  // namespace
}  // namespace zandel
