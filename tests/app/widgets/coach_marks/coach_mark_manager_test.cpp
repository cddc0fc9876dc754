/*
 * Checks the one-time hints that dim the window, leave a hole around a control and show a callout
 * beside it. An anchor ties a mark id to a widget; the manager picks one eligible anchor and puts
 * up an overlay, and the controller remembers which marks were seen. Manager and controller are
 * shared instances, so the fixture resets both around each test. Registration is deferred: a test
 * loads the seen marks, makes an anchor, lets events run, and only then looks at the current mark.
 */
#include "widgets/coach_marks/coach_mark_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/app_test_env.h"
#include "app/screens/screen_test_support.h"
#include "app/support/photo_fixtures.h"
#include "shell/app_navigator.h"
#include "support/await.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/coach_marks/coach_mark_placement.h"

namespace zandel {
namespace {

using testing::await;

// The callout is at most 300 wide and starts 12 px under the target: 100 + 30 + 12 = 142. Near the
// bottom, 600 + 30 + 12 + 80 = 722 would pass 700, so it goes above at 600 - 12 - 80 = 508, and
// its x is pulled back to 1000 - 12 - 300 = 688 to keep the side margin.
TEST(CoachMarkPlacementTest, CalloutSitsBelowAboveOrOverTheTarget) {
  // A narrow window: the callout fills it but 12 px each side.
  EXPECT_EQ(coachMarkCalloutRect({200, 600}, QRectF(150, 100, 40, 30), 80), QRectF(12, 142, 176, 80));
  // Room below.
  EXPECT_EQ(coachMarkCalloutRect({1000, 700}, QRectF(100, 100, 40, 30), 80), QRectF(100, 142, 300, 80));
  // Near the bottom: above it.
  EXPECT_EQ(coachMarkCalloutRect({1000, 700}, QRectF(900, 600, 40, 30), 80), QRectF(688, 508, 300, 80));
  // As tall as the screen: over its lower part, 12 px above the bottom.
  EXPECT_EQ(coachMarkCalloutRect({1000, 700}, QRectF(10, 100, 400, 560), 80), QRectF(12, 568, 300, 80));
  // This target ends at 750, below the window, so the window's edge counts instead: 700 - 12 - 80
  // = 608. The target before it ends at 660, which gives 660 - 12 - 80 = 568.
  EXPECT_EQ(coachMarkCalloutRect({1000, 700}, QRectF(10, 100, 400, 650), 80), QRectF(12, 608, 300, 80));
}

// Holds a shown window with two buttons for anchors to point at. The environment is declared
// before the navigator, so it is built first and outlives the window.
class CoachMarkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Needed because titles and button labels are compared as English text.
    testing::useEnglish();
    CoachMarkController::resetForTesting();
    CoachMarkManager::resetForTesting();
    page = new QWidget;
    auto* column = new QVBoxLayout(page);
    first = new QPushButton("delete", page);
    second = new QPushButton("keep only", page);
    column->addWidget(first);
    column->addWidget(second);
    column->addStretch();
    navigator.setHome(page);
    navigator.resize(600, 400);
    navigator.show();
  }
  // Runs before the navigator member is destroyed, so the manager is reset while the widgets it
  // points at are still alive.
  void TearDown() override {
    CoachMarkManager::resetForTesting();
    CoachMarkController::resetForTesting();
  }

  // Not part of SetUp, because one test needs a controller that has not loaded yet.
  void loadSeenMarks() { await(CoachMarkController::instance().load()); }
  // Lets the deferred registrations and checks run.
  static void settle() {
    // Several passes, as work run in one pass may post more for the next. This does not wait for
    // timers that are not yet due; tests that depend on a later check use qWaitFor.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  static CoachMarkManager& manager() { return CoachMarkManager::instance(); }

  testing::AppTestEnv env;
  AppNavigator navigator;
  QWidget* page = nullptr;
  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
};

TEST_F(CoachMarkManagerTest, NothingShowsBeforeTheSeenMarksAreLoaded) {
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, first);
  settle();
  EXPECT_FALSE(manager().current());
  loadSeenMarks();
  // The anchor made before loading was not lost: it stays pending, and this call shows it at once,
  // with no settle before the check.
  manager().retryPending();
  EXPECT_EQ(manager().current(), CoachMarkId::deleteAfterKeep);
}

TEST_F(CoachMarkManagerTest, TheHigherPriorityShowsAndGotItStoresItThenTheNextShows) {
  loadSeenMarks();
  // The lower priority is made first, so creation order alone would give the wrong winner.
  new CoachMarkAnchor(CoachMarkId::keepOnlyThis, second);
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, first);
  settle();
  EXPECT_EQ(manager().current(), CoachMarkId::deleteAfterKeep);
  CoachMarkOverlay* overlay = manager().overlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->findChild<QLabel*>("coachMark.title")->text(), "Undo Keep to delete this photo");
  auto* gotIt = overlay->findChild<QPushButton*>("coachMark.gotIt");
  ASSERT_TRUE(gotIt);
  EXPECT_EQ(gotIt->text(), "Got it");
  QTest::mouseClick(gotIt, Qt::LeftButton);
  settle();
  EXPECT_TRUE(CoachMarkController::instance().isSeen(CoachMarkId::deleteAfterKeep));
  EXPECT_EQ(manager().current(), CoachMarkId::keepOnlyThis);
  // Stored: a restart still knows it.
  CoachMarkController::resetForTesting();
  // The controller was reset first, so its memory is empty and the seen mark below can only come
  // from storage.
  testing::AppTestEnv::restartServices();
  loadSeenMarks();
  EXPECT_TRUE(CoachMarkController::instance().isSeen(CoachMarkId::deleteAfterKeep));
}

TEST_F(CoachMarkManagerTest, DisposingTheShownAnchorHidesItWithoutMarkingItSeen) {
  loadSeenMarks();
  auto* anchor = new CoachMarkAnchor(CoachMarkId::trashBadge, first);
  settle();
  ASSERT_EQ(manager().current(), CoachMarkId::trashBadge);
  // Removing the anchor is not the user's doing, so the mark stays unseen and can show another
  // time. Compare the next test, where the anchor lives on but its widget is hidden.
  delete anchor;
  settle();
  EXPECT_FALSE(manager().current());
  EXPECT_FALSE(manager().overlay());
  EXPECT_FALSE(CoachMarkController::instance().isSeen(CoachMarkId::trashBadge));
}

TEST_F(CoachMarkManagerTest, AVanishedTargetEndsTheMarkAsSeen) {
  loadSeenMarks();
  new CoachMarkAnchor(CoachMarkId::trashBadge, first);
  settle();
  ASSERT_EQ(manager().current(), CoachMarkId::trashBadge);
  first->hide();
  // The manager notices the hidden widget on a later check, so the test waits instead of reading
  // the state at once. Storing the seen mark is waited for separately.
  EXPECT_TRUE(QTest::qWaitFor([] { return !manager().current(); }));
  EXPECT_TRUE(QTest::qWaitFor([] { return CoachMarkController::instance().isSeen(CoachMarkId::trashBadge); }));
}

TEST_F(CoachMarkManagerTest, TheScrimSwallowsClicksEvenOverTheTarget) {
  loadSeenMarks();
  int clicks = 0;
  QObject::connect(first, &QPushButton::clicked, [&] { ++clicks; });
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, first);
  settle();
  ASSERT_TRUE(manager().overlay());
  // The click goes to the native window, so Qt itself finds the widget under the point. Sent
  // straight to the button, it would bypass the overlay and prove nothing.
  QTest::mouseClick(navigator.window()->windowHandle(), Qt::LeftButton, {},
                    first->mapTo(navigator.window(), first->rect().center()));
  EXPECT_EQ(clicks, 0);
}

// The hole is 12 px wider and higher than the button, 6 on each side. A point 1 px in from its
// corner is about 12.7 px from the centre of the corner's arc (9 px along each axis), more than
// the radius of 10, so it still belongs to the scrim.
TEST_F(CoachMarkManagerTest, TheHoleIsTheTargetGrownBySixUnderAScrimOfAlpha153) {
  loadSeenMarks();
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, first);
  settle();
  CoachMarkOverlay* overlay = manager().overlay();
  ASSERT_TRUE(overlay);
  const QRectF target(first->mapTo(navigator.window(), QPoint(0, 0)), QSizeF(first->size()));
  EXPECT_EQ(overlay->hole(), target.adjusted(-6, -6, 6, 6));
  QImage painted(overlay->size(), QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::transparent);
  // Empty render flags leave out child widgets and the window background, so the pixels read below
  // hold just what the overlay paints on the transparent image.
  overlay->render(&painted, {}, {}, QWidget::RenderFlags());
  EXPECT_EQ(qAlpha(painted.pixel(overlay->width() - 2, overlay->height() - 2)), 153);
  EXPECT_EQ(qAlpha(painted.pixel(overlay->hole().center().toPoint())), 0);
  // The rounded corner (radius 10) stays dimmed just inside the hole's corner.
  EXPECT_GT(qAlpha(painted.pixel((overlay->hole().topLeft() + QPointF(1, 1)).toPoint())), 100);
}

TEST_F(CoachMarkManagerTest, TheCalloutFollowsTheWindowSizeAndTheTargetsPlace) {
  loadSeenMarks();
  navigator.resize(200, 600);
  settle();
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, first);
  settle();
  // The pointer is used again after the button moves, so the overlay must move this same callout,
  // not build a new one. Its width is 200 - 2 * 12 = 176.
  QWidget* callout = manager().overlay()->callout();
  EXPECT_EQ(callout->width(), 176);
  EXPECT_EQ(callout->x(), 12);
  EXPECT_GT(callout->y(), manager().overlay()->hole().bottom());
  // Moved near the bottom: the callout goes above it.
  first->move(first->x(), 540);
  settle();
  EXPECT_LT(callout->geometry().bottom(), manager().overlay()->hole().top());
}

TEST_F(CoachMarkManagerTest, NothingShowsUnderAPushedPageUntilItsPageIsBack) {
  loadSeenMarks();
  navigator.push(new QWidget);
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, first);
  settle();
  EXPECT_FALSE(manager().current());
  navigator.pop();
  // Coming back to the page is enough; no retryPending call is needed here.
  settle();
  EXPECT_EQ(manager().current(), CoachMarkId::deleteAfterKeep);
}

TEST_F(CoachMarkManagerTest, NothingShowsUnderAModalWindow) {
  loadSeenMarks();
  auto* dialog = new QDialog(&navigator);
  dialog->setModal(true);
  dialog->show();
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, first);
  settle();
  EXPECT_FALSE(manager().current());
  delete dialog;
  // Once the dialog is gone the test asks for the retry itself.
  manager().retryPending();
  EXPECT_EQ(manager().current(), CoachMarkId::deleteAfterKeep);
}

// A shown mark has the keyboard: its button has the focus, Tab goes nowhere
// else, Esc, Enter and Space close it and mark it seen, and the focus goes
// back to the control that had it.
TEST_F(CoachMarkManagerTest, AShownMarkKeepsTheKeyboardUntilClosedThenGivesItBack) {
  loadSeenMarks();
  // Qt gives keyboard focus only within the active window, so the focus checks need this first.
  navigator.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
  struct Case {
    CoachMarkId id;
    Qt::Key key;
  };
  // Each round uses another mark, because the round before leaves its own marked as seen.
  for (const Case& c :
       {Case{CoachMarkId::deleteAfterKeep, Qt::Key_Escape}, Case{CoachMarkId::keepOnlyThis, Qt::Key_Return},
        Case{CoachMarkId::trashBadge, Qt::Key_Space}}) {
    SCOPED_TRACE(coachMarkName(c.id).toStdString());
    // Gives the overlay a known control to hand the focus back to. It is a button, so a leaked
    // Space would show up as a click.
    second->setFocus();
    int clicks = 0;
    const auto counting = QObject::connect(second, &QPushButton::clicked, [&clicks] { ++clicks; });
    auto* anchor = new CoachMarkAnchor(c.id, first);
    settle();
    ASSERT_EQ(manager().current(), c.id);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), QStringLiteral("coachMark.gotIt"));
    QTest::keyClick(focus, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), focus) << "Tab stays on the mark";
    QTest::keyClick(focus, c.key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager().current(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return CoachMarkController::instance().isSeen(c.id); }));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(clicks, 0) << "no key reached the control under the scrim";
    // The handler refers to this round's counter, which is gone when the round ends.
    QObject::disconnect(counting);
    delete anchor;
  }
}

// In a page that scrolls: a control scrolled out of sight gets no mark, and
// no scrim covers the window for it; the same mark shows on a control in
// sight, and on the hidden one once it scrolls into sight.
TEST_F(CoachMarkManagerTest, AControlOutOfSightGetsNoMarkUntilItScrollsIntoSight) {
  loadSeenMarks();
  auto* scroll = new QScrollArea(page);
  auto* content = new QWidget;
  content->resize(500, 2000);
  auto* low = new QPushButton(QStringLiteral("low"), content);
  // At y 1500 in a page of 2000, far below what a window 400 high can show.
  low->setGeometry(10, 1500, 100, 30);
  scroll->setWidget(content);
  page->layout()->addWidget(scroll);
  settle();
  new CoachMarkAnchor(CoachMarkId::trashBadge, low);
  settle();
  EXPECT_FALSE(manager().current()) << "nothing in sight";
  EXPECT_FALSE(manager().overlay());
  scroll->ensureWidgetVisible(low);
  // Scrolling alone must bring the mark up; nothing here asks the manager to retry.
  EXPECT_TRUE(QTest::qWaitFor([] { return manager().current() == CoachMarkId::trashBadge; }));
  ASSERT_TRUE(manager().overlay());
  EXPECT_TRUE(manager().overlay()->hole().contains(QRectF(low->mapTo(navigator.window(), QPoint()), low->size())));
}

TEST_F(CoachMarkManagerTest, OfTwoControlsWithOneMarkTheOneInSightShowsIt) {
  loadSeenMarks();
  auto* scroll = new QScrollArea(page);
  auto* content = new QWidget;
  content->resize(500, 2000);
  auto* low = new QPushButton(QStringLiteral("low"), content);
  low->setGeometry(10, 1500, 100, 30);
  auto* high = new QPushButton(QStringLiteral("high"), content);
  high->setGeometry(10, 10, 100, 30);
  scroll->setWidget(content);
  page->layout()->addWidget(scroll);
  settle();
  // Both anchors carry the same id, so priority can't decide between them. The one out of sight
  // comes first, which catches a manager that simply takes the earliest.
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, low);  // the first one made
  new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, high);
  settle();
  ASSERT_EQ(manager().current(), CoachMarkId::deleteAfterKeep);
  EXPECT_TRUE(manager().overlay()->hole().contains(QRectF(high->mapTo(navigator.window(), QPoint()), high->size())));
}

// A control at the bottom edge of a scroll area's view: the ring is cut to
// the view and never lies over what is below it.
TEST_F(CoachMarkManagerTest, TheRingIsCutToTheViewItsControlShowsIn) {
  loadSeenMarks();
  auto* scroll = new QScrollArea(page);
  // Without a frame, no border lies between the area's edge and its view.
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  content->resize(500, 2000);
  auto* target = new QPushButton(QStringLiteral("edge"), content);
  target->setGeometry(10, 10, 100, 30);
  scroll->setWidget(content);
  page->layout()->addWidget(scroll);
  settle();
  new CoachMarkAnchor(CoachMarkId::trashBadge, target);
  settle();
  ASSERT_TRUE(manager().overlay());
  // Moved by the page's own layout to the view's bottom edge, half cut.
  const int viewHeight = scroll->viewport()->height();
  // The button is 30 high, so 15 px of it stay in view.
  target->move(10, viewHeight - 15);
  settle();
  const QRect view(scroll->viewport()->mapTo(navigator.window(), QPoint()), scroll->viewport()->size());
  ASSERT_TRUE(manager().overlay());
  // QRect::bottom() is the last row inside, one less than top + height, while QRectF::bottom() is
  // the true edge; hence the + 1.
  EXPECT_LE(manager().overlay()->hole().bottom(), view.bottom() + 1);
  // The visible 15 px plus the 6 px margin above make about 21, so the ring keeps its upper margin
  // and only the lower part is cut.
  EXPECT_GT(manager().overlay()->hole().height(), 15);
}

}  // namespace
}  // namespace zandel
