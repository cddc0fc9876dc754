/*
 * Checks the trash button's dot: when it shows, what a failed read does to it, and when the
 * summary is read again. The fixture replaces the source of the summary with a coroutine that
 * returns a value the test sets, throws on demand and counts its calls. A button reads once by
 * itself after it is made, and refresh() reads again, so the tests change the summary first and
 * look at the dot afterwards.
 */
#include "widgets/trash_icon_button.h"

#include <gtest/gtest.h>

#include "app/app_test_env.h"
#include "app/screens/screen_test_support.h"
#include "screens/trash/trash_screen.h"
#include "shell/app_navigator.h"
#include "support/await.h"
#include "widgets/coach_marks/coach_mark_anchor.h"

namespace zandel {
namespace {

using testing::await;
using testing::waitUntil;

class TrashIconButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useEnglish();
    TrashIconButton::setSummarySourceForTesting([this]() -> QCoro::Task<TrashSummary> {
      // Counted before the failure check, so failed reads are included.
      ++reads;
      // As this is a coroutine, the exception reaches whoever awaits the task, not the code that
      // merely starts it.
      if (fails) throw std::runtime_error("no engine");
      co_return summary;
    });
  }
  void TearDown() override { TrashIconButton::setSummarySourceForTesting({}); }

  testing::AppTestEnv env;
  TrashSummary summary;
  bool fails = false;
  int reads = 0;
};

TEST_F(TrashIconButtonTest, TheDotShowsFromTwentyEntriesOrOneGibibyte) {
  struct Case {
    TrashSummary summary;
    bool dot;
  };
  // Twenty entries or 1024 × 1024 × 1024 = 1073741824 bytes are each enough. The first row is one
  // short of both and shows no dot.
  const Case cases[] = {
      {{19, 1073741823}, false},
      {{20, 1073741823}, true},
      {{19, 1073741824}, true},
      {{0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trashBadgeShown(c.summary), c.dot) << c.summary.count << " " << c.summary.bytes;
    summary = c.summary;
    TrashIconButton button(&TrashScreen::openOver);
    EXPECT_EQ(button.objectName(), QStringLiteral("nav.trash"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Trash"));
    // Lets the button's own first read start before the explicit refresh. The counter goes back to
    // zero at the end of each round; otherwise the reads of the round before would satisfy this
    // wait.
    ASSERT_TRUE(waitUntil([&] { return reads > 0; }));
    await(button.refresh());
    EXPECT_EQ(button.showBadge(), c.dot) << c.summary.count << " " << c.summary.bytes;
    reads = 0;
  }
}

TEST_F(TrashIconButtonTest, AFailedSummaryKeepsTheDotAsItWas) {
  summary = {25, 0};
  TrashIconButton button(&TrashScreen::openOver);
  await(button.refresh());
  ASSERT_TRUE(button.showBadge());
  fails = true;
  // The refresh has to finish normally although the source throws, and an unknown state must not
  // take the dot away.
  await(button.refresh());
  EXPECT_TRUE(button.showBadge());
}

TEST_F(TrashIconButtonTest, TheButtonAnchorsTheTrashBadgeCoachMarkWhileTheDotShows) {
  // Looks at direct children only, because the anchor has to hang on the button itself.
  const auto anchor = [](const TrashIconButton& button) {
    return button.findChild<CoachMarkAnchor*>(QString(), Qt::FindDirectChildrenOnly);
  };
  summary = {25, 0};
  TrashIconButton button(&TrashScreen::openOver);
  await(button.refresh());
  ASSERT_TRUE(button.showBadge());
  ASSERT_NE(anchor(button), nullptr);
  EXPECT_EQ(anchor(button)->id(), CoachMarkId::trashBadge);
  EXPECT_EQ(anchor(button)->target(), &button);

  summary = {0, 0};
  await(button.refresh());
  ASSERT_FALSE(button.showBadge());
  // The anchor is gone as soon as the refresh is over, so a coach mark cannot point at a dot that
  // no longer shows.
  EXPECT_EQ(anchor(button), nullptr);
}

TEST_F(TrashIconButtonTest, PressingOpensTheTrashAndLeavingItReadsTheSummaryAgain) {
  AppNavigator navigator;
  auto* home = new QWidget;
  auto* button = new TrashIconButton(&TrashScreen::openOver, home);
  navigator.setHome(home);
  navigator.resize(800, 600);
  navigator.show();
  ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
  // Changed only after the first read, so a dot at the end can come from nothing but a later one.
  summary = {30, 0};

  QTest::mouseClick(button, Qt::LeftButton);
  auto* trash = qobject_cast<TrashScreen*>(navigator.currentWidget());
  ASSERT_NE(trash, nullptr);
  // Opening the trash reads nothing; the second read belongs to the return from it.
  EXPECT_EQ(reads, 1);
  // The page is left only when its own loading is done.
  ASSERT_TRUE(waitUntil([&] { return !trash->busy(); }));
  navigator.pop();
  ASSERT_TRUE(waitUntil([&] { return button->showBadge(); }));
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace zandel
