/*
 * Drives the swipe review with keys, clicks, drags and an animation clock moved by hand, then
 * checks decisions, position, messages and widgets. The screen reaches FakeReview through the
 * callbacks in SwipeReviewInput, and the tests read the outcome from its decisions map.
 * SwipeReviewTest opens whole screens in a window with a message area, SwipeCardTest works on a
 * lone card with recording callbacks, and the plain cases call the key, layout, timing and
 * velocity rules directly. A key's decision arrives after the card's fly-out, so the clock has to
 * exist first and settle has to run between the key and the checks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "app/accessible_names.h"
#include "app/app_test_env.h"
#include "app/desktop_input.h"
#include "l10n/app_localizations_ext.h"
#include "l10n/locale_tag.h"
#include "screens/swipe/swipe_card.h"
#include "screens/swipe/swipe_chrome.h"
#include "screens/swipe/swipe_review_screen.h"
#include "services/platform/haptics.h"
#include "services/settings/coach_marks.h"
#include "shell/app_navigator.h"
#include "shell/message_area.h"
#include "shell/reduced_motion.h"
#include "support/animation_clock.h"
#include "support/await.h"
#include "widgets/coach_marks/coach_mark_manager.h"
#include "widgets/desktop_input_rules.h"
#include "widgets/widget_colors.h"

namespace zandel {
namespace {

using testing::TestAnimationClock;

// No picture has to exist at the path: the tests tell photos apart by id.
PhotoDto photo(qint64 id) { return PhotoDto{.id = id, .path = "/nowhere/p" + std::to_string(id) + ".jpg"}; }

// The photos keep the order of the ids, and the index checks count on it: group(10, {1, 2})
// followed by group(11, {3, 4}) puts photo 3 at index 2.
GroupDto group(qint64 id, std::initializer_list<qint64> ids) {
  std::vector<PhotoDto> photos;
  for (qint64 p : ids) photos.push_back(photo(p));
  return GroupDto{.id = id, .kind = "similar", .photos = makeWireList(std::move(photos))};
}

// The review's decisions as the swipe review sees them through its callbacks.
struct FakeReview {
  // An undecided photo has no entry. value() gives a default action for a missing id, so a lookup
  // needs contains() as well to tell that from a real decision.
  QHash<qint64, PhotoAction> decisions;
  int decideCalls = 0;
  // Makes a single decision fail: onDecide resets it as it fails, so the next call works again.
  bool failNext = false;

  // A flat tab passes nullopt and its photos, a grouped tab its groups and an empty flat list. The
  // callbacks hold this object's address, so it has to be alive whenever the screen calls one. The
  // next tab and openDetails are left for the test to set.
  SwipeReviewInput input(std::optional<QList<GroupDto>> groups, QList<PhotoDto> flat, qint64 initial) {
    SwipeReviewInput in;
    in.tabName = QStringLiteral("Similar");
    in.groups = std::move(groups);
    in.flatPhotos = std::move(flat);
    in.initialPhotoId = initial;
    in.decisionOf = [this](const PhotoDto& p) -> std::optional<PhotoAction> {
      if (!decisions.contains(p.id)) return std::nullopt;
      return decisions.value(p.id);
    };
    in.onDecide = [this](PhotoDto p, PhotoAction a) -> QCoro::Task<> {
      // Failed calls count too, so a test can tell a decision that was refused from one that was
      // not asked for.
      ++decideCalls;
      if (failNext) {
        failNext = false;
        co_return;  // the review reported the failure and left the decision
      }
      // The fallback is keep, so a first keep on an undecided photo passes the comparison; the
      // contains() test stops it from being taken for a repeat. A real repeat clears the decision.
      if (decisions.value(p.id, PhotoAction::keep) == a && decisions.contains(p.id)) {
        decisions.remove(p.id);
      } else if (!(a == PhotoAction::remove && decisions.value(p.id) == PhotoAction::keep &&
                   decisions.contains(p.id))) {
        // Reached for a new decision or for keep on a photo marked remove. Remove on a kept photo
        // gets past both branches and leaves the keep as it was: the person has to clear it first.
        decisions.insert(p.id, a);
      }
      co_return;
    };
    // Returns how many photos other than the keeper were already on keep and stay so. In a group
    // of 1 to 5 with 3 kept and 1 as keeper, photos 2, 4 and 5 become remove and the result is 1,
    // the number in the screen's message.
    in.onKeepOnlyThis = [this](GroupDto g, PhotoDto keeper) -> QCoro::Task<int> {
      int leftKept = 0;
      for (const PhotoDto& p : *g.photos) {
        // Tested before the kept photos, so a keeper that was already on keep is not counted among
        // those left alone.
        if (p.id == keeper.id) {
          decisions.insert(p.id, PhotoAction::keep);
        } else if (decisions.value(p.id) == PhotoAction::keep && decisions.contains(p.id)) {
          ++leftKept;
        } else {
          decisions.insert(p.id, PhotoAction::remove);
        }
      }
      co_return leftKept;
    };
    // Undecided photos are captured as well, with nullopt. Without them a later restore could not
    // tell that a photo had no decision.
    in.captureDecisions = [this](QList<PhotoDto> photos) {
      DecisionsSnapshot snapshot;
      for (const PhotoDto& p : photos) {
        snapshot.entries.append(
            {p, decisions.contains(p.id) ? std::optional<PhotoAction>(decisions.value(p.id)) : std::nullopt});
      }
      return snapshot;
    };
    in.restoreDecisions = [this](DecisionsSnapshot snapshot) -> QCoro::Task<> {
      for (const CapturedDecision& c : snapshot.entries) {
        if (c.decision) {
          decisions.insert(c.photo.id, *c.decision);
        } else {
          // No decision at capture means the entry has to go: undoing a first keep must leave the
          // photo undecided, not kept.
          decisions.remove(c.photo.id);
        }
      }
      co_return;
    };
    return in;
  }
};

class SwipeReviewTest : public ::testing::Test {
 protected:
  // The tests compare English texts and time the animations, so language and motion are set before
  // each one, whatever the last one left behind.
  void SetUp() override {
    AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"en")));
    setReducedMotionForTesting(false);
    window_.resize(600, 900);
  }
  // TearDown runs before the members are destroyed, so the window is still there to find its
  // message area by.
  void TearDown() override { MessageArea::of(&window_)->clearAll(); }

  // Makes a new screen as a child of window_, which frees it at the end unless the test deletes it
  // earlier. A second call overwrites screen_ but leaves the first screen in the window, so tests
  // that open several mostly delete in between.
  SwipeReviewScreen* open(SwipeReviewInput input, QSize size = {600, 900}) {
    window_.resize(size);
    screen_ = new SwipeReviewScreen(std::move(input), &window_);
    screen_->setGeometry(0, 0, size.width(), size.height());
    // Closing is just recorded. The screen stays in place, so a test can still examine it after
    // Escape.
    screen_->setCloseHandler([this](std::optional<SwipeReviewResult> result) {
      closed_ = true;
      result_ = result;
    });
    window_.show();
    screen_->show();
    // Lets the pending show and layout events run, so sizes and positions hold when the test goes
    // on.
    QApplication::processEvents();
    return screen_;
  }

  // The key goes to whatever has the focus in the application, even outside the screen, and to the
  // screen when nothing has it.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sent to a focused button: the screen must still see it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen_;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  }

  // Lets a card's fly-out end and its decision complete.
  void settle(TestAnimationClock& clock) {
    // 500 ms is longer than the 440 ms of a fly-out. The events after it let the work queued at
    // the end of the flight run, so the decision is in the map on return.
    clock.advance(500);
    QApplication::processEvents();
  }

  // Has to be declared before area_, which is constructed with its address.
  QWidget window_;
  MessageArea* area_ = new MessageArea(&window_);
  SwipeReviewScreen* screen_ = nullptr;
  // Tells a close without a result, as by Escape, from no close at all; result_ is empty in both
  // cases.
  bool closed_ = false;
  std::optional<SwipeReviewResult> result_;
};

TEST_F(SwipeReviewTest, TheReelStartsDoneAdvancesWithWrapAndEndsDone) {
  FakeReview review;
  review.decisions = {{1, PhotoAction::keep}, {2, PhotoAction::remove}};
  open(review.input(std::nullopt, {photo(1), photo(2)}, 99));
  EXPECT_TRUE(screen_->isDone()) << "all decided, opened on a photo outside the reel";
  // Removed here because the next open would drop the pointer and leave this finished screen in
  // the window.
  delete screen_;

  TestAnimationClock clock;
  FakeReview fresh;
  // Photo 3 is the last of the reel, index 2, so the next undecided photo can be found only by
  // going round the end.
  open(fresh.input(std::nullopt, {photo(1), photo(2), photo(3)}, 3));
  EXPECT_EQ(screen_->index(), 2);
  press(Qt::Key_Right);
  settle(clock);
  EXPECT_EQ(screen_->index(), 0) << "deciding the last position wraps to the undecided first one";
  delete screen_;

  FakeReview single;
  open(single.input(std::nullopt, {photo(7)}, 7));
  press(Qt::Key_D);
  settle(clock);
  EXPECT_TRUE(screen_->isDone());
  EXPECT_EQ(single.decisions.value(7), PhotoAction::remove);
  EXPECT_EQ(screen_->findChild<QPushButton*>(QStringLiteral("swipe.doneContinue")), nullptr)
      << "no next tab, no continue button";
}

TEST_F(SwipeReviewTest, ContinueNamesTheNextTab) {
  FakeReview review;
  review.decisions = {{1, PhotoAction::keep}};
  // Photo 1 is decided and 5 is not in the reel, so the screen opens on the done view, where the
  // continue button is.
  SwipeReviewInput input = review.input(std::nullopt, {photo(1)}, 5);
  input.nextTabName = QStringLiteral("Bursts");
  input.nextTabIndex = 3;
  open(std::move(input));
  auto* next = screen_->findChild<QPushButton*>(QStringLiteral("swipe.doneContinue"));
  ASSERT_NE(next, nullptr);
  next->click();
  ASSERT_TRUE(closed_);
  ASSERT_TRUE(result_.has_value());
  EXPECT_EQ(result_->nextTabIndex, 3);
}

TEST_F(SwipeReviewTest, KeysReachTheScreenThroughAFocusedButton) {
  TestAnimationClock clock;
  FakeReview review;
  int details = 0;
  SwipeReviewInput input = review.input(QList<GroupDto>{group(10, {1, 2}), group(11, {3, 4})}, {}, 1);
  input.openDetails = [&](const PhotoDto&, QWidget*) { ++details; };
  open(std::move(input));
  // The focus sits on a button on purpose: a button handles some keys itself, and the review's
  // keys still have to get past it to the screen.
  screen_->findChild<QPushButton*>(QStringLiteral("swipe.keep"))->setFocus();
  press(Qt::Key_K);
  settle(clock);
  EXPECT_EQ(review.decisions.value(1), PhotoAction::keep);
  EXPECT_EQ(screen_->index(), 1);
  press(Qt::Key_Left);
  settle(clock);
  EXPECT_EQ(review.decisions.value(2), PhotoAction::remove);
  // Index 2 is photo 3: after the last photo of a group, the reel runs on into the next one.
  EXPECT_EQ(screen_->index(), 2);
  press(Qt::Key_I);
  EXPECT_EQ(details, 1);
  press(Qt::Key_Down);
  EXPECT_EQ(screen_->index(), 0) << "from the last group Down wraps to the first, on its first photo: all decided";
  press(Qt::Key_Up);
  EXPECT_EQ(screen_->index(), 2) << "back to the undecided photo of the last group";
  EXPECT_FALSE(screen_->handleKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false));
  EXPECT_FALSE(screen_->handleKey(Qt::Key_Right, Qt::NoModifier, true)) << "auto-repeat is ignored";
  // Handled because the decisions above left something to undo; with nothing to undo the same key
  // is turned down.
  EXPECT_TRUE(screen_->handleKey(Qt::Key_Z, Qt::ControlModifier, false));
  press(Qt::Key_Escape);
  EXPECT_TRUE(closed_);
  EXPECT_FALSE(result_.has_value());
}

TEST_F(SwipeReviewTest, ClosingTakesItsUndoMessageAlong) {
  TestAnimationClock clock;
  FakeReview review;
  open(review.input(std::nullopt, {photo(1), photo(2)}, 1));
  press(Qt::Key_Right);
  settle(clock);
  // Asserted so that the empty text after Escape means the message was taken away, not that there
  // was none.
  ASSERT_NE(area_->currentBar(), nullptr);
  EXPECT_EQ(area_->currentBar()->objectName(), QStringLiteral("swipe.message"));
  press(Qt::Key_Escape);
  EXPECT_TRUE(closed_);
  EXPECT_TRUE(area_->currentText().isEmpty()) << "its Undo would act on a screen that is gone";
}

TEST(SwipeKeyRulesTest, TableOfKeys) {
  using swipe::SwipeKeyAction;
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    // As the rows use them, the flags are: the done view is shown, there is something to undo, the
    // reel has groups.
    swipe::SwipeKeyState state;
    SwipeKeyAction expected;
  };
  // Undo takes Ctrl or Meta, but not with Shift, while Shift on K changes nothing and Ctrl on K
  // turns it off. On the done view Right is dead, yet Escape and undo still work. Up needs groups.
  const Case cases[] = {
      {Qt::Key_Up, Qt::NoModifier, {false, false, false}, SwipeKeyAction::NotHandled},
      {Qt::Key_Up, Qt::NoModifier, {false, false, true}, SwipeKeyAction::PreviousGroup},
      {Qt::Key_Z, Qt::ControlModifier, {false, false, false}, SwipeKeyAction::NotHandled},
      {Qt::Key_Z, Qt::MetaModifier, {false, true, false}, SwipeKeyAction::Undo},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {false, true, false}, SwipeKeyAction::NotHandled},
      {Qt::Key_K, Qt::ControlModifier, {false, true, false}, SwipeKeyAction::NotHandled},
      {Qt::Key_K, Qt::ShiftModifier, {false, false, false}, SwipeKeyAction::Keep},
      {Qt::Key_Right, Qt::NoModifier, {true, true, false}, SwipeKeyAction::NotHandled},
      {Qt::Key_Escape, Qt::NoModifier, {true, false, false}, SwipeKeyAction::Close},
      {Qt::Key_Z, Qt::ControlModifier, {true, true, false}, SwipeKeyAction::Undo},
      {Qt::Key_D, Qt::NoModifier, {false, false, false}, SwipeKeyAction::Delete},
      {Qt::Key_X, Qt::NoModifier, {false, false, false}, SwipeKeyAction::NotHandled},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(swipe::swipeKeyAction(c.key, c.modifiers, false, c.state), c.expected) << c.key;
  }
}

TEST_F(SwipeReviewTest, MessagesSitAboveTheChromeAndUndoIsOneLevel) {
  TestAnimationClock clock;
  FakeReview review;
  review.decisions = {{3, PhotoAction::keep}};
  open(review.input(std::nullopt, {photo(1), photo(2), photo(3)}, 1));
  press(Qt::Key_Right);
  settle(clock);
  EXPECT_EQ(area_->currentText(), QStringLiteral("1 keep"));
  QFrame* bar = area_->currentBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->findChild<QPushButton*>(QStringLiteral("app.message.action")), nullptr);
  // QRect::bottom() is the last row inside the bar, hence the extra 1. The gap of 204 is the 192
  // of chrome under a flat reel plus 12.
  EXPECT_EQ(window_.height() - bar->geometry().bottom() - 1, 204) << "flat reel";
  clock.advance(3000);
  EXPECT_TRUE(area_->currentText().isEmpty()) << "it closes after 3 s although it has an action";

  // Delete on the kept photo: refused, no Undo, the undo slot untouched.
  screen_->setIndex(2);
  // Called directly and checked without settle: the refusal shows at once, with no flight to wait
  // for.
  screen_->flingThenDecide(photo(3), PhotoAction::remove);
  EXPECT_EQ(area_->currentText(), QStringLiteral("Tap Keep again to clear it, then you can delete this photo."));
  EXPECT_EQ(area_->currentBar()->findChild<QPushButton*>(QStringLiteral("app.message.action")), nullptr);
  EXPECT_TRUE(screen_->hasUndo());
  // Repeating the decision clears it and stays.
  screen_->flingThenDecide(photo(3), PhotoAction::keep);
  settle(clock);
  EXPECT_EQ(area_->currentText(), QStringLiteral("Decision cleared."));
  EXPECT_FALSE(review.decisions.contains(3));
  EXPECT_EQ(screen_->index(), 2);
  // The clearing took the single undo slot from photo 1's keep, so this gives photo 3 its keep
  // back and does not touch photo 1.
  testing::await(screen_->undoLast());
  EXPECT_EQ(review.decisions.value(3), PhotoAction::keep) << "undo restores only the last change";
  EXPECT_EQ(review.decisions.value(1), PhotoAction::keep);
}

TEST_F(SwipeReviewTest, AFailedDecisionIsNeverReportedAsMade) {
  TestAnimationClock clock;
  FakeReview review;
  open(review.input(std::nullopt, {photo(1), photo(2)}, 1));
  review.failNext = true;
  press(Qt::Key_Right);
  settle(clock);
  // The attempt was made, so the missing message and undo come from the failure. The callback
  // returns normally even then, and the unchanged decision is the sign the screen can go by.
  EXPECT_EQ(review.decideCalls, 1);
  EXPECT_NE(area_->currentText(), QStringLiteral("1 keep"));
  EXPECT_FALSE(screen_->hasUndo());
}

TEST_F(SwipeReviewTest, MessageBottomEdgesFollowTheLayout) {
  struct Case {
    QSize size;
    int bottom;
    bool side;
  };
  // The gap is the chrome's height plus 12: 212 + 12 = 224 below a group, 92 + 12 = 104 beside the
  // side panel. At 899 wide the layout is still the narrow one.
  const Case cases[] = {{{600, 900}, 224, false}, {{899, 1000}, 224, false}, {{1000, 1000}, 104, true}};
  for (const Case& c : cases) {
    TestAnimationClock clock;
    FakeReview review;
    open(review.input(QList<GroupDto>{group(10, {1, 2, 3})}, {}, 1), c.size);
    EXPECT_EQ(screen_->sidePanelShown(), c.side) << c.size.width();
    press(Qt::Key_Right);
    settle(clock);
    ASSERT_NE(area_->currentBar(), nullptr);
    EXPECT_EQ(window_.height() - area_->currentBar()->geometry().bottom() - 1, c.bottom) << c.size.width();
    // The messages belong to the window and outlast the screen, so a bar left here would still be
    // up in the next case.
    area_->clearAll();
    delete screen_;
  }
}

TEST_F(SwipeReviewTest, TheDoneViewsMessageSitsAtTheFootBelowItsButtons) {
  struct Case {
    QSize size;
    bool grouped;
  };
  const Case cases[] = {{{600, 900}, false}, {{600, 900}, true}, {{1000, 700}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width()) + (c.grouped ? " grouped" : " flat"));
    TestAnimationClock clock;
    FakeReview review;
    // Photo 2 is decided beforehand, so one key on photo 1 finishes the reel and brings the done
    // view with its message still showing.
    review.decisions = {{2, PhotoAction::keep}};
    open(c.grouped ? review.input(QList<GroupDto>{group(10, {1, 2})}, {}, 1)
                   : review.input(std::nullopt, {photo(1), photo(2)}, 1),
         c.size);
    press(Qt::Key_Right);
    settle(clock);
    ASSERT_TRUE(screen_->isDone());
    QFrame* bar = area_->currentBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(area_->currentText(), QStringLiteral("1 keep"));
    // The done view has no decision row to clear, so the message falls back to the default margin.
    EXPECT_EQ(window_.height() - bar->geometry().bottom() - 1, MessageSetup().bottomMargin);
    for (const char* name : {"swipe.doneBackToReview", "swipe.doneUndo"}) {
      auto* button = screen_->findChild<QWidget*>(QLatin1String(name));
      ASSERT_NE(button, nullptr) << name;
      // A button's own geometry is relative to its parent. It is mapped to the window first, so
      // that it can be compared with the bar.
      const QRect shown(button->mapTo(&window_, QPoint(0, 0)), button->size());
      EXPECT_FALSE(shown.intersects(bar->geometry())) << name;
    }
    area_->clearAll();
    delete screen_;
  }
}

TEST_F(SwipeReviewTest, TheCardCarriesOneProgressBadgeThroughRelayouts) {
  FakeReview review;
  open(review.input(QList<GroupDto>{group(10, {1, 2, 3})}, {}, 1), {600, 900});
  // 1000 wide moves the group into the side panel and the last size brings it back below the card,
  // so the badge has to survive both changes.
  for (const QSize size : {QSize(1000, 1000), QSize(640, 700), QSize(600, 900)}) {
    window_.resize(size);
    screen_->resize(size);
    QApplication::processEvents();
    // processEvents does not carry out deleteLater calls made outside a running event loop.
    // Without this line, old badges waiting for deletion would still be found below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int shown = 0;
    for (QWidget* badge : screen_->findChildren<QWidget*>(QStringLiteral("swipe.progress")))
      shown += badge->isVisible();
    EXPECT_EQ(shown, 1) << size.width();
  }
}

// The chrome a person sees around the card, as objects: a move must keep them.
struct ChromeWidgets {
  // A QPointer turns null when its widget dies. A plain pointer could match a new widget that was
  // given the old one's address.
  std::vector<QPointer<QWidget>> widgets;
  // A name that is not found fails the test but still stores a null, so widgets and names keep the
  // same indexes.
  explicit ChromeWidgets(QWidget* screen, const QStringList& names) {
    for (const QString& name : names) {
      QWidget* widget = screen->findChild<QWidget*>(name);
      EXPECT_NE(widget, nullptr) << name.toStdString();
      widgets.emplace_back(widget);
    }
  }
  // The names have to be the constructor's, in the same order, because entries are matched by
  // index.
  bool sameIn(QWidget* screen, const QStringList& names) const {
    for (qsizetype i = 0; i < names.size(); ++i) {
      // The null test comes first: if a widget was deleted and not replaced, findChild returns
      // null too, and the two nulls would pass as the same widget.
      if (!widgets[static_cast<std::size_t>(i)] ||
          screen->findChild<QWidget*>(names[i]) != widgets[static_cast<std::size_t>(i)].data()) {
        ADD_FAILURE() << names[i].toStdString() << " was built again";
        return false;
      }
    }
    return true;
  }
};

// Hidden badges are passed over, so an empty text means that no badge is in view.
QString shownProgress(QWidget* screen) {
  for (QLabel* badge : screen->findChildren<QLabel*>(QStringLiteral("swipe.progress"))) {
    if (badge->isVisible()) return badge->text();
  }
  return {};
}

// Null where the reel holds no frame for that index. In the narrow layout a grouped reel numbers
// frames from the group's start, in the side panel over the whole reel.
ReelFrame* frameAt(QWidget* screen, int index) {
  return screen->findChild<ReelFrame*>(QStringLiteral("swipe.frame.%1").arg(index));
}

TEST_F(SwipeReviewTest, ADecisionOnAFlatReelUpdatesTheChromeInPlace) {
  TestAnimationClock clock;
  FakeReview review;
  open(review.input(std::nullopt, {photo(1), photo(2), photo(3)}, 1));
  const QStringList names{
      QStringLiteral("swipe.topBar"),      QStringLiteral("swipe.title"),   QStringLiteral("swipe.stage"),
      QStringLiteral("swipe.decisionRow"), QStringLiteral("swipe.delete"),  QStringLiteral("swipe.keep"),
      QStringLiteral("swipe.filmstrip"),   QStringLiteral("swipe.frame.0"), QStringLiteral("swipe.frame.2")};
  const ChromeWidgets before(screen_, names);
  EXPECT_EQ(shownProgress(screen_), QStringLiteral("1 of 3"));

  press(Qt::Key_Right);
  settle(clock);
  // Carries out pending deletions before the comparison, so a widget that was replaced is really
  // gone and cannot be found under its old name.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(screen_->index(), 1);
  EXPECT_TRUE(before.sameIn(screen_, names));
  EXPECT_EQ(shownProgress(screen_), QStringLiteral("2 of 3"));
  EXPECT_EQ(frameAt(screen_, 0)->decision(), PhotoAction::keep);
  EXPECT_FALSE(frameAt(screen_, 0)->isCurrent());
  EXPECT_TRUE(frameAt(screen_, 1)->isCurrent());
  EXPECT_TRUE(screen_->findChild<QPushButton*>(QStringLiteral("swipe.delete"))->isEnabled());

  // Back to the kept photo by its frame: its delete button is off, in place.
  QTest::mouseClick(frameAt(screen_, 0), Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(screen_->index(), 0);
  EXPECT_TRUE(before.sameIn(screen_, names));
  EXPECT_EQ(shownProgress(screen_), QStringLiteral("1 of 3"));
  EXPECT_FALSE(screen_->findChild<QPushButton*>(QStringLiteral("swipe.delete"))->isEnabled());
  EXPECT_EQ(screen_->findChildren<SwipeCard*>().size(), 1) << "the card of the photo left with it";
}

TEST_F(SwipeReviewTest, ALongReelHoldsFramesOnlyAroundTheView) {
  TestAnimationClock clock;
  FakeReview review;
  QList<PhotoDto> photos;
  for (int id = 1; id <= 2000; ++id) photos.append(photo(id));
  open(review.input(std::nullopt, photos, 1));
  const auto liveFrames = [&] {
    int count = 0;
    for (ReelFrame* frame : screen_->findChildren<ReelFrame*>()) count += frame->parent() != nullptr ? 1 : 0;
    return count;
  };
  ASSERT_NE(frameAt(screen_, 0), nullptr);
  EXPECT_TRUE(frameAt(screen_, 0)->isCurrent());
  // The reel has 2000 photos, so this is its last one: frames far from the view must not exist
  // yet.
  EXPECT_EQ(frameAt(screen_, 1999), nullptr);
  EXPECT_LT(liveFrames(), 100) << "a frame per photo of a whole library";

  // Far along the reel by its frames' own taps: the frames there come, with their state.
  press(Qt::Key_Right);
  settle(clock);
  for (int i = 0; i < 30; ++i) {
    // Each tap goes five frames on. The first decision led to index 1, so thirty taps end at 1 +
    // 30 * 5 = 151.
    ReelFrame* ahead = frameAt(screen_, screen_->index() + 5);
    ASSERT_NE(ahead, nullptr);
    QTest::mouseClick(ahead, Qt::LeftButton);
    settle(clock);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(screen_->index(), 151);
  ASSERT_NE(frameAt(screen_, 151), nullptr);
  EXPECT_TRUE(frameAt(screen_, 151)->isCurrent());
  EXPECT_EQ(frameAt(screen_, 0), nullptr) << "left behind";
  EXPECT_LT(liveFrames(), 100);
  // Eleven frames behind the current one: still near enough to have a frame that can be tapped.
  QTest::mouseClick(frameAt(screen_, 140), Qt::LeftButton);
  settle(clock);
  EXPECT_EQ(screen_->index(), 140);
}

TEST_F(SwipeReviewTest, ADecisionOnAGroupedReelUpdatesTheChromeInPlace) {
  struct Case {
    QSize size;
    bool side;
    QString position;  // the group bar's or the panel's position text
  };
  for (const Case& c : {Case{{600, 900}, false, QStringLiteral("swipe.groupBar")},
                        Case{{1000, 1000}, true, QStringLiteral("swipe.groupPanel")}}) {
    TestAnimationClock clock;
    FakeReview review;
    open(review.input(QList<GroupDto>{group(10, {1, 2, 3}), group(11, {4, 5})}, {}, 1), c.size);
    ASSERT_EQ(screen_->sidePanelShown(), c.side);
    const QStringList names{QStringLiteral("swipe.topBar"),
                            QStringLiteral("swipe.title"),
                            QStringLiteral("swipe.decisionRow"),
                            QStringLiteral("swipe.keepOnlyThis"),
                            QStringLiteral("swipe.previousGroup"),
                            QStringLiteral("swipe.nextGroup"),
                            c.position};
    const ChromeWidgets before(screen_, names);
    auto* title = screen_->findChild<QLabel*>(QStringLiteral("swipe.title"));
    // Joins the texts of all labels that begin with "Group ", so a leftover position label would
    // show up as a second part after the bar and fail the comparison.
    const auto positionText = [&] {
      QStringList texts;
      for (QLabel* label : screen_->findChild<QWidget*>(c.position)->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Group "))) texts << label->text();
      }
      return texts.join(QLatin1Char('|'));
    };
    EXPECT_EQ(title->text(), QStringLiteral("Group 1 · 3 photos"));
    EXPECT_EQ(positionText(), QStringLiteral("Group 1 of 2"));
    // Held weakly, so that the check after the decision notices if the frame was destroyed and
    // made again.
    QPointer<ReelFrame> first = frameAt(screen_, 0);

    press(Qt::Key_Right);
    settle(clock);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen_->index(), 1);
    EXPECT_TRUE(before.sameIn(screen_, names)) << c.size.width();
    ASSERT_TRUE(first) << "the group's frames stay while the group does";
    EXPECT_EQ(frameAt(screen_, 0), first.data());
    EXPECT_EQ(first->decision(), PhotoAction::keep);
    EXPECT_TRUE(frameAt(screen_, 1)->isCurrent());
    EXPECT_EQ(shownProgress(screen_), QStringLiteral("2 of 3"));

    press(Qt::Key_Down);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Down leaves photos 2 and 3 undecided and goes to the first photo of the next group.
    EXPECT_EQ(screen_->reel()[screen_->index()].photo.id, 4);
    EXPECT_TRUE(before.sameIn(screen_, names)) << c.size.width();
    EXPECT_EQ(title->text(), QStringLiteral("Group 2 · 2 photos"));
    EXPECT_EQ(positionText(), QStringLiteral("Group 2 of 2"));
    EXPECT_EQ(shownProgress(screen_), QStringLiteral("1 of 2"));
    // The strip or panel now holds the second group's two photos.
    const int firstOfGroup = c.side ? 3 : 0;
    ASSERT_NE(frameAt(screen_, firstOfGroup), nullptr);
    EXPECT_EQ(frameAt(screen_, firstOfGroup)->photo().id, 4);
    EXPECT_TRUE(frameAt(screen_, firstOfGroup)->isCurrent());
    if (c.side) {
      // There are two groups, so the next one after the second is the first again, and the button
      // names it.
      EXPECT_EQ(screen_->findChild<QPushButton*>(QStringLiteral("swipe.nextGroup"))->text(), QStringLiteral("Group 1"));
    }
    delete screen_;
  }
}

TEST_F(SwipeReviewTest, AnotherLanguageRedrawsTheChromeThatMovesNoLongerBuild) {
  FakeReview review;
  open(review.input(std::nullopt, {photo(1), photo(2)}, 1));
  EXPECT_EQ(screen_->findChild<QPushButton*>(QStringLiteral("swipe.delete"))->text(), QStringLiteral("Delete"));
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"de")));
  QEvent change(QEvent::LanguageChange);
  // Sent straight to the screen: decisions and moves keep the buttons, so a language change has to
  // be what gives them new texts.
  QApplication::sendEvent(screen_, &change);
  QApplication::processEvents();
  EXPECT_EQ(screen_->findChild<QPushButton*>(QStringLiteral("swipe.delete"))->text(),
            AppLocalizationsX::l10n().swipeReviewDeleteLabel());
  // Guards the check before it: if the German label were also Delete, that check would pass
  // without any redraw.
  EXPECT_NE(AppLocalizationsX::l10n().swipeReviewDeleteLabel(), QStringLiteral("Delete"));
  // The card tests and the plain cases install no language of their own, so English is put back
  // here.
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"en")));
}

TEST_F(SwipeReviewTest, TheGroupPanelKeepsBothColumnsBesideItsScrollBar) {
  struct Case {
    QSize size;
    int photos;
    bool scrolls;
  };
  // In two columns nine photos take five rows and twelve take six, too tall for these windows;
  // four take two rows and need no scroll bar.
  for (const Case& c : {Case{{1024, 700}, 9, true}, Case{{1600, 1000}, 12, true}, Case{{1600, 1000}, 4, false}}) {
    FakeReview review;
    GroupDto big{.id = 10, .kind = "similar"};
    std::vector<PhotoDto> photos;
    for (int i = 1; i <= c.photos; ++i) photos.push_back(photo(i));
    big.photos = makeWireList(std::move(photos));
    open(review.input(QList<GroupDto>{big}, {}, 1), c.size);
    QApplication::processEvents();
    auto* grid = screen_->findChild<QScrollArea*>(QStringLiteral("swipe.groupFrames"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->verticalScrollBar()->isVisible(), c.scrolls) << c.size.width() << " " << c.photos;
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    for (int i = 0; i < c.photos; ++i) {
      const ReelFrame* frame = frameAt(screen_, i);
      // QRect::right() is the last column inside the frame, so it may reach the viewport's width
      // less 1. The viewport leaves out the scroll bar, so a frame running under the bar fails.
      EXPECT_LE(frame->geometry().right(), grid->viewport()->width() - 1) << "frame " << i << " cut off";
      EXPECT_GE(frame->width(), 100);
    }
    EXPECT_GT(frameAt(screen_, 1)->x(), frameAt(screen_, 0)->geometry().right()) << "two columns";
    if (c.scrolls) {
      // Painted by the style, not as a dark square of the film's colour.
      const QImage bar = grid->verticalScrollBar()->grab().toImage();
      int film = 0;
      for (int y = 0; y < bar.height(); ++y) {
        for (int x = 0; x < bar.width(); ++x)
          film += bar.pixelColor(x, y) == schemeColor(colorSchemeOf(screen_).filmStrip);
      }
      // Half is a loose limit: a style may use the same colour here and there, but a bar filled
      // with it fails.
      EXPECT_LT(film, bar.width() * bar.height() / 2);
    }
    delete screen_;
  }
}

TEST(SwipeLayoutTest, SidePanelChromeHeightsAndFilmstripFit) {
  // A width of 900 is enough by itself. Below that the shape counts: 800 x 480 lies wide and gets
  // the panel, 480 x 800 does not.
  EXPECT_FALSE(swipe::useSidePanel({899, 1000}));
  EXPECT_TRUE(swipe::useSidePanel({900, 1000}));
  EXPECT_TRUE(swipe::useSidePanel({800, 480}));
  EXPECT_FALSE(swipe::useSidePanel({480, 800}));
  // The first argument is a grouped reel, the second the side panel. The group's controls add 20
  // below the card; with the panel holding them and the frames, 92 is left.
  EXPECT_EQ(swipe::bottomChromeHeight(false, false), 192);
  EXPECT_EQ(swipe::bottomChromeHeight(true, false), 212);
  EXPECT_EQ(swipe::bottomChromeHeight(true, true), 92);
  EXPECT_TRUE(swipe::filmstripFits(12, 806));
  EXPECT_FALSE(swipe::filmstripFits(12, 805));
}

TEST_F(SwipeReviewTest, AFlatReelNeverUsesTheSidePanel) {
  FakeReview review;
  // Wide enough for the side panel if there were groups, so their absence is what decides here.
  open(review.input(std::nullopt, {photo(1), photo(2)}, 1), {1200, 800});
  EXPECT_FALSE(screen_->sidePanelShown());
  EXPECT_EQ(screen_->findChild<QWidget*>(QStringLiteral("swipe.groupPanel")), nullptr);
}

TEST_F(SwipeReviewTest, KeeperRevealStaggersThenHoldsAndAdvances) {
  TestAnimationClock clock;
  FakeReview review;
  // Photo 3 is kept before the button is pressed, which gives the message its count of 1 and has
  // to survive the reveal.
  review.decisions = {{3, PhotoAction::keep}};
  open(review.input(QList<GroupDto>{group(10, {1, 2, 3, 4, 5}), group(11, {6, 7})}, {}, 1));
  auto* keepOnly = screen_->findChild<QPushButton*>(QStringLiteral("swipe.keepOnlyThis"));
  ASSERT_NE(keepOnly, nullptr);
  keepOnly->click();
  QApplication::processEvents();
  EXPECT_EQ(area_->currentText(), QStringLiteral("Marked group keeper. 1 photo you marked Keep was left alone."));
  ASSERT_TRUE(screen_->revealRunning());
  EXPECT_FALSE(screen_->findChild<QPushButton*>(QStringLiteral("swipe.keepOnlyThis"))->isEnabled());
  const swipe::KeeperRevealTiming timing = swipe::keeperRevealTiming(4);
  EXPECT_EQ(timing.durationMs, 420);
  clock.advance(420);
  EXPECT_TRUE(screen_->revealRunning()) << "the hold";
  // The steps took 420 ms and the finished picture is then held for a while; 260 ms later, at 680,
  // the reveal has to be over and the reel moved on.
  clock.advance(260);
  QApplication::processEvents();
  EXPECT_FALSE(screen_->revealRunning());
  EXPECT_EQ(screen_->reel()[screen_->index()].photo.id, 6) << "on to the next group";
  EXPECT_EQ(review.decisions.value(3), PhotoAction::keep);
  EXPECT_EQ(review.decisions.value(2), PhotoAction::remove);
}

TEST(KeeperRevealTimingTest, StepsStartEightyApartAndLast180) {
  // valueFor takes a step's index and the share of the whole run that has passed. Step 0 runs from
  // 0 to 180 ms, step 1 from 80 to 260 and step 3 from 240 to 420, so the length is 3 * 80 + 180.
  const swipe::KeeperRevealTiming timing = swipe::keeperRevealTiming(4);  // 420 ms
  EXPECT_DOUBLE_EQ(timing.valueFor(0, 0), 0);
  EXPECT_DOUBLE_EQ(timing.valueFor(0, 180.0 / 420), 1);
  EXPECT_DOUBLE_EQ(timing.valueFor(1, 80.0 / 420), 0);
  EXPECT_GT(timing.valueFor(1, 100.0 / 420), 0);
  EXPECT_DOUBLE_EQ(timing.valueFor(3, 1), 1);
  EXPECT_EQ(swipe::keeperRevealTiming(1).durationMs, 180);
}

TEST_F(SwipeReviewTest, UndoFromTheDoneViewReturnsToTheSnapshot) {
  TestAnimationClock clock;
  FakeReview review;
  open(review.input(std::nullopt, {photo(1)}, 1));
  press(Qt::Key_Right);
  settle(clock);
  ASSERT_TRUE(screen_->isDone());
  auto* undo = screen_->findChild<QPushButton*>(QStringLiteral("swipe.doneUndo"));
  ASSERT_NE(undo, nullptr);
  // On a card this key would keep the photo, so it shows that the done view shuts the decision
  // keys off.
  press(Qt::Key_Right);
  EXPECT_TRUE(screen_->isDone()) << "only Escape and Ctrl+Z act on the done view";
  press(Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_FALSE(screen_->isDone());
  EXPECT_EQ(screen_->index(), 0);
  // The snapshot was taken while photo 1 was undecided, so going back to it removes the entry
  // instead of setting another decision.
  EXPECT_FALSE(review.decisions.contains(1));
}

// A screen reader hears the controls' labels and tooltips, never their
// identifiers: on a card with its group panel and on the done view.
TEST_F(SwipeReviewTest, ScreenReadersHearLabelsNotIdentifiers) {
  TestAnimationClock clock;
  FakeReview review;
  open(review.input(QList<GroupDto>{group(10, {1, 2, 3})}, {}, 1), {1200, 800});
  EXPECT_EQ(testing::accessibleNameProblems(&window_), "");
  FakeReview single;
  open(single.input(std::nullopt, {photo(1)}, 1));
  press(Qt::Key_Right);
  settle(clock);
  ASSERT_TRUE(screen_->isDone());
  // The first screen is still in the window, so the new one is checked by itself and not through
  // window_.
  EXPECT_EQ(testing::accessibleNameProblems(screen_), "");
}

class CountingHaptics : public Haptics {
 public:
  void lightImpact() override { ++pulses; }
  int pulses = 0;
};

class SwipeCardTest : public ::testing::Test {
 protected:
  SwipeCardTest() {
    Haptics::setInstanceForTesting(&haptics_);
    window_.resize(800, 900);
    // Decisions, clearings and refusals are recorded apart, so a test can tell which of the three
    // a gesture ended in.
    callbacks_.onDecide = [this](PhotoAction a) -> QCoro::Task<> {
      decided_.append(a);
      co_return;
    };
    callbacks_.onClear = [this](PhotoAction a) -> QCoro::Task<> {
      cleared_.append(a);
      co_return;
    };
    callbacks_.onKeepBlocked = [this] { ++blocked_; };
  }
  // haptics_ dies with this object, so the shared instance has to be reset before the members go.
  ~SwipeCardTest() override { Haptics::setInstanceForTesting(nullptr); }

  // Adds another card to the same window without removing the last. The fixed place and size give
  // the wheel events known coordinates: (250, 300) in the card is (350, 400) in the window.
  SwipeCard* card(std::optional<PhotoAction> decision = std::nullopt) {
    auto* c = new SwipeCard(photo(1), false, decision, callbacks_, &window_);
    c->setGeometry(100, 100, 500, 600);
    window_.show();
    return c;
  }

  // A whole one-finger gesture in a single step. No time passes on the way, so the speed at
  // release has to be handed in and is zero by default.
  void drag(SwipeCard* c, double dx, QPointF velocity = {}) {
    c->beginGesture(1);
    c->updateGesture(QPointF(dx, 0), 1, 1);
    c->endGesture(velocity);
  }

  // Declared before window_, so it is there before any card animates and is destroyed after the
  // window has taken its cards down.
  TestAnimationClock clock_;
  CountingHaptics haptics_;
  QWidget window_;
  SwipeCardCallbacks callbacks_;
  QList<PhotoAction> decided_;
  QList<PhotoAction> cleared_;
  int blocked_ = 0;
};

TEST_F(SwipeCardTest, DistanceAndFlingDecide) {
  struct Case {
    double dx;
    QPointF velocity;
    bool decides;
  };
  // Distance decides above 110, so exactly 110 springs back. A fling at 800 decides from 30 but
  // not from 20; it has to go the way of the drag, and 900 downwards against 800 sideways is too
  // steep.
  const Case cases[] = {
      {110, {}, false},      {110.5, {}, true},      {30, {800, 100}, true},
      {20, {800, 0}, false}, {30, {-800, 0}, false}, {30, {800, 900}, false},
  };
  for (const Case& c : cases) {
    decided_.clear();
    SwipeCard* swipeCard = card();
    drag(swipeCard, c.dx, c.velocity);
    clock_.advance(500);
    QApplication::processEvents();
    EXPECT_EQ(!decided_.isEmpty(), c.decides) << c.dx << " at " << c.velocity.x();
    if (!c.decides) {
      EXPECT_TRUE(swipeCard->dragOffset().isNull()) << "springs back";
    }
    delete swipeCard;
  }
}

TEST_F(SwipeCardTest, TheFlyOutTakes440MsAndOverlappingPressesGiveOneDecision) {
  SwipeCard* c = card();
  c->act(PhotoAction::keep);
  clock_.advance(400);
  EXPECT_TRUE(decided_.isEmpty());
  c->act(PhotoAction::keep);  // the same press again: the fly-out goes on, not again
  // 500 ms since the first press. If the second press had started the flight again, it would be
  // 100 ms old now and nothing would be decided.
  clock_.advance(100);
  QApplication::processEvents();
  EXPECT_EQ(decided_, QList<PhotoAction>{PhotoAction::keep}) << "quick presses never hold the card back";

  decided_.clear();
  SwipeCard* other = card();
  other->act(PhotoAction::keep);
  clock_.advance(200);
  other->act(PhotoAction::remove);  // the other way: it turns and decides that instead
  // Counted from the turn, long enough for a full flight to the other side. The keep that was
  // under way must not be reported as well.
  clock_.advance(460);
  QApplication::processEvents();
  EXPECT_EQ(decided_, QList<PhotoAction>{PhotoAction::remove});
}

TEST_F(SwipeCardTest, TintsFollowTheDecisionAndTheHapticFiresOncePerGesture) {
  SwipeCard* kept = card(PhotoAction::keep);
  kept->beginGesture(1);
  kept->updateGesture({200, 0}, 1, 1);
  EXPECT_EQ(kept->keepTintOpacity(), 0) << "no green on a kept photo";
  kept->updateGesture({-150, 0}, 1, 1);
  // The drag passes the deciding distance on one side, then the other, then the first again, and
  // still gives one pulse.
  kept->updateGesture({150, 0}, 1, 1);
  EXPECT_EQ(haptics_.pulses, 1);
  kept->endGesture({});
  clock_.advance(300);
  QApplication::processEvents();
  // Keep on a kept photo is a repeat, so the card reports it through onClear and not as a
  // decision.
  EXPECT_EQ(cleared_, QList<PhotoAction>{PhotoAction::keep});
  EXPECT_TRUE(decided_.isEmpty());

  SwipeCard* keptLeft = card(PhotoAction::keep);
  drag(keptLeft, -200);
  EXPECT_EQ(blocked_, 1);
  EXPECT_EQ(keptLeft->deleteTintOpacity(), 0);

  SwipeCard* fresh = card();
  fresh->beginGesture(1);
  fresh->updateGesture({-55, 0}, 1, 1);
  // 55 is half of the 110 needed to decide, so the tint is at half. The tilt is the offset divided
  // by 300, in radians and with its sign.
  EXPECT_DOUBLE_EQ(fresh->deleteTintOpacity(), 0.5);
  EXPECT_DOUBLE_EQ(fresh->tiltRadians(), -55.0 / 300);
}

TEST_F(SwipeCardTest, ZoomSnapsBackClampsAndFollowsTheWheel) {
  SwipeCard* c = card();
  c->beginGesture(2);
  // 1.04 is so near to 1 that letting go returns to the plain size, while 9 further down is cut to
  // the limit of 4.
  c->updateGesture({}, 1.04, 2);
  c->endGesture({});
  EXPECT_EQ(c->zoomScale(), 1);
  c->beginGesture(2);
  c->updateGesture({}, 9, 2);
  EXPECT_EQ(c->zoomScale(), 4);
  c->endGesture({});
  // Back to the plain size, so that the wheel starts from 1.
  c->zoomTo(QPointF(250, 300), 1);

  QWheelEvent plain(QPointF(250, 300), QPointF(350, 400), QPoint(0, 200), QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(c, &plain);
  EXPECT_EQ(c->zoomScale(), 1) << "the wheel alone does not zoom";
  QWheelEvent zoom(QPointF(250, 300), QPointF(350, 400), QPoint(0, 200), QPoint(0, 480), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(c, &zoom);
  // Both events carry the same scroll of four notches, 4 * 120 = 480. With Ctrl it zooms by e,
  // about 2.72, which stays below the limit of 4.
  EXPECT_NEAR(c->zoomScale(), std::exp(1.0), 1e-9);
  // A one-finger drag on the zoomed photo pans and never decides.
  drag(c, 300);
  clock_.advance(500);
  EXPECT_TRUE(decided_.isEmpty());
}

TEST(PointerVelocityTest, LeastSquaresOverTheLastHundredMilliseconds) {
  PointerVelocity velocity;
  velocity.add(0, {0, 0});
  velocity.add(500, {1000, 0});  // too old once the later samples arrive
  velocity.add(520, {1016, 0});
  velocity.add(540, {1032, 0});
  velocity.add(560, {1048, 0});
  // The last sample is at 560, so the window reaches back to 460 and leaves out the one at 0. From
  // 500 on the pointer moves 16 every 20 ms, 800 a second; the sample at 0 would pull the slope
  // towards 2000.
  EXPECT_NEAR(velocity.velocity().x(), 800, 1e-6);
  EXPECT_NEAR(velocity.velocity().y(), 0, 1e-6);
}

// The page by Tab, in each of its layouts: the close button, the card's
// details, the decision buttons, then the group's controls (below the card,
// or in the panel beside it, read after the card's column); every stop
// named, with a role.
TEST_F(SwipeReviewTest, TabWalksEveryLayoutInReadingOrderAndEveryStopIsNamed) {
  struct Case {
    const char* what;
    bool grouped;
    QSize size;
    bool decideAll;
  };
  for (const Case& c :
       {Case{"a flat tab", false, {600, 900}, false}, Case{"a group below", true, {600, 900}, false},
        Case{"a group in the side panel", true, {1200, 800}, false}, Case{"all caught up", false, {600, 900}, true}}) {
    SCOPED_TRACE(c.what);
    FakeReview review;
    if (c.decideAll) {
      // With all three decided and a start photo outside the reel, the screen opens on the done
      // view, the fourth layout to walk.
      for (qint64 id : {1, 2, 3}) review.decisions.insert(id, PhotoAction::keep);
    }
    SwipeReviewInput input = c.grouped
                                 ? review.input(QList<GroupDto>{group(1, {1, 2, 3}), group(2, {4, 5})}, {}, 2)
                                 : review.input(std::nullopt, {photo(1), photo(2), photo(3)}, c.decideAll ? 99 : 1);
    // Gives the done view its continue button too, so that the walk covers it.
    input.nextTabName = QStringLiteral("Screenshots");
    input.nextTabIndex = 2;
    open(std::move(input), c.size);
    window_.activateWindow();
    // Keyboard focus needs an active window, and the window system grants that with a delay, so
    // the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QApplication::processEvents();
    EXPECT_EQ(testing::tabWalkProblems(&window_, 3), "");
    delete screen_;
    screen_ = nullptr;
  }
}

TEST_F(SwipeReviewTest, ThePhotosDetailsOpenFromTheKeyboard) {
  FakeReview review;
  SwipeReviewInput input = review.input(std::nullopt, {photo(1), photo(2)}, 1);
  int opened = 0;
  input.openDetails = [&opened](const PhotoDto&, QWidget*) { ++opened; };
  open(std::move(input));
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  auto* details = screen_->findChild<QWidget*>(QStringLiteral("swipe.photoDetails"));
  ASSERT_NE(details, nullptr);
  // Shows that Tab reaches the control; the key press below then shows that it works from there.
  EXPECT_TRUE(testing::tabWalk(&window_).contains(details));
  details->setFocus();
  QTest::keyClick(details, Qt::Key_Return);
  EXPECT_EQ(opened, 1);
}

// The card carries the "Swipe to decide" mark: it shows over the first card
// the person meets, holds the keys until Esc or Enter closes it, and then the
// keys decide again; it does not come back on the next card. On a grouped
// tab the keep-only-this mark comes after it.
TEST_F(SwipeReviewTest, TheCardShowsSwipeToDecideOnceAndTheKeysDecideAfterIt) {
  struct Case {
    const char* what;
    bool grouped;
    Qt::Key close;
  };
  for (const Case& c : {Case{"a flat tab", false, Qt::Key_Escape}, Case{"a grouped tab", true, Qt::Key_Return}}) {
    SCOPED_TRACE(c.what);
    testing::AppTestEnv env;
    // Both objects are shared by the whole program, and a mark seen in the first pass would not
    // show in the second. They start afresh, and the seen marks are loaded before the screen
    // appears.
    CoachMarkController::resetForTesting();
    CoachMarkManager::resetForTesting();
    testing::await(CoachMarkController::instance().load());
    CoachMarkManager& marks = CoachMarkManager::instance();
    TestAnimationClock clock;
    FakeReview review;
    auto* swipe = new SwipeReviewScreen(c.grouped ? review.input(QList<GroupDto>{group(1, {1, 2, 3})}, {}, 1)
                                                  : review.input(std::nullopt, {photo(1), photo(2), photo(3)}, 1));
    swipe->setCloseHandler([](std::optional<SwipeReviewResult>) {});
    AppNavigator navigator;
    navigator.setHome(swipe);
    navigator.resize(600, 900);
    navigator.show();
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));

    // Waits in real time with the event loop running, since the mark comes up by itself after the
    // page is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks.current() == CoachMarkId::swipeToDecide; }));
    SwipeCard* card = swipe->card();
    ASSERT_NE(card, nullptr);
    // The card is mapped into the navigator's coordinates, the ones the overlay's hole is compared
    // in.
    EXPECT_TRUE(marks.overlay()->hole().contains(QRectF(card->mapTo(&navigator, QPoint()), card->size())));
    QWidget* gotIt = QApplication::focusWidget();
    ASSERT_NE(gotIt, nullptr);
    EXPECT_EQ(gotIt->objectName(), QStringLiteral("coachMark.gotIt"));
    QTest::keyClick(gotIt, Qt::Key_K);
    settle(clock);
    // The button under the focus belongs to the mark, so K must stop there. settle has run, so a
    // decision would have been counted by now.
    EXPECT_EQ(review.decideCalls, 0) << "no decision under the mark";

    QTest::keyClick(gotIt, c.close);
    EXPECT_TRUE(QTest::qWaitFor([] { return CoachMarkController::instance().isSeen(CoachMarkId::swipeToDecide); }));
    if (c.grouped) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return marks.current() == CoachMarkId::keepOnlyThis; }));
      // The second mark has to be closed as well, or it would hold the keys and the K below would
      // decide nothing.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !marks.current(); }));
    // Closing the mark may leave the focus nowhere, and then the key goes to the screen itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : swipe, Qt::Key_K);
    settle(clock);
    EXPECT_EQ(review.decideCalls, 1);
    EXPECT_EQ(swipe->index(), 1);
    // A few rounds of events give a mark that wrongly came back the chance to show before the
    // check.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_FALSE(marks.current()) << "seen: not again on the next card";

    // The navigator ends with this pass, so its messages are cleared while it is still there, and
    // the shared mark objects are reset for the next pass.
    MessageArea::of(&navigator)->clearAll();
    CoachMarkManager::resetForTesting();
    CoachMarkController::resetForTesting();
  }
}

// While a coach mark lies over the page, the keys are the mark's: K decides
// nothing under it.
TEST_F(SwipeReviewTest, UnderACoachMarkTheKeysDecideNothing) {
  TestAnimationClock clock;
  FakeReview review;
  open(review.input(std::nullopt, {photo(1), photo(2)}, 1));
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  auto* mark = new QPushButton(QStringLiteral("Got it"), &window_);
  // Any widget set as focus trap keeps the keys from the page, so a plain button is enough here
  // and no real mark is needed.
  DesktopInputRules::setFocusTrap(mark);
  mark->show();
  mark->setFocus();
  press(Qt::Key_K);
  settle(clock);
  EXPECT_EQ(review.decideCalls, 0);
  // With the trap gone the same key decides, which shows that the trap was what held it back
  // before.
  delete mark;
  press(Qt::Key_K);
  settle(clock);
  EXPECT_EQ(review.decideCalls, 1);
}

}  // namespace
}  // namespace zandel
