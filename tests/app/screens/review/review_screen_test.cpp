/*
 * Drives the whole review screen as a user does, with mouse clicks, keys, scrolling and resizing,
 * and checks the widgets, the state behind them and the calls that reach a recording writer. A
 * test builds a summary, opens a screen on it with quiet services, acts on widgets found by object
 * name, and lets changes through with settle before it reads anything. Pages that would open on
 * top, such as the swipe review, the commit screen and the scope question, are replaced by
 * coroutines that record their input and give a scripted answer. Tests of focus first make the
 * window active.
 */
#include "screens/review/review_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <deque>

#include <gtest/gtest.h>

#include "app/accessible_names.h"
#include "app/app_test_env.h"
#include "app/desktop_input.h"
#include "app/gate.h"
#include "app/screens/review/review_fixtures.h"
#include "screens/review/aspect_ratio_cache.h"
#include "screens/review/exact_group_view.h"
#include "screens/review/grid_layouter.h"
#include "screens/review/review_grid_view.h"
#include "services/settings/coach_marks.h"
#include "shell/app_navigator.h"
#include "shell/message_area.h"
#include "support/await.h"
#include "widgets/chip.h"
#include "widgets/coach_marks/coach_mark_manager.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel::testing {
namespace {

// Shared by the whole file because the regroup service captures nothing; a test that counts calls
// has to set it to 0 first.
int regroupCalls = 0;
double regroupSensitivity = 0;

// Services that answer at once: default settings on loading, nothing kept on saving, and an empty
// regroup result that is counted. A test that needs other behaviour replaces a single function
// after calling this.
ReviewServices quietServices() {
  ReviewServices s;
  s.loadSettings = []() -> QCoro::Task<AppSettings> { co_return AppSettings{}; };
  s.saveSettings = [](AppSettings) -> QCoro::Task<> { co_return; };
  s.regroup = [](std::vector<std::int64_t>, std::vector<ScanRootDto>,
                 ScanOptionsDto options) -> QCoro::Task<RegroupResultDto> {
    ++regroupCalls;
    regroupSensitivity = options.looseVisualThreshold;
    co_return RegroupResultDto{};
  };
  return s;
}

// Opens review screens whose writes and swipe pages end in this fixture. Both callbacks refer back
// to its members, so a screen must not outlive the test that opened it.
class ReviewScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { useEnglish(); }

  // The writer is replaced right after construction, before a test can mark anything. The events
  // handled at the end let the first layout finish, so the caller can look up cards and sizes.
  std::unique_ptr<ReviewScreen> open(ScanSummaryDto s, QSize size = {1000, 720}, AppSettings settings = {}) {
    ReviewScreenParts parts;
    parts.services = quietServices();
    parts.swipeReview = [this](QWidget*, SwipeReviewInput input) -> QCoro::Task<std::optional<SwipeReviewResult>> {
      swipeOpened.push_back(input.initialPhotoId);
      // Without a scripted result the page closes as if nothing was chosen, which also ends a
      // chain of tabs.
      if (swipeResults.empty()) co_return std::nullopt;
      const SwipeReviewResult result = swipeResults.front();
      swipeResults.pop_front();
      co_return result;
    };
    auto screen = std::make_unique<ReviewScreen>(
        ReviewScreenArgs{{QStringLiteral("/photos")}, std::move(s), settings, {}, ScanSource::folders, std::nullopt},
        std::move(parts));
    screen->state().decisions().setWriterForTesting(engine.writer());
    screen->resize(size);
    screen->show();
    QCoreApplication::processEvents();
    return screen;
  }

  // Decision changes are collected before views hear of them. The flush publishes them now and the
  // event turn runs the updates they post, so widgets may be read only after both.
  static void settle(ReviewScreen& screen) {
    screen.state().decisions().flushChanges();
    QCoreApplication::processEvents();
  }

  static void click(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // In a helper a failed assertion leaves only the helper; the test then runs on with the
    // failure recorded.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, widget->rect().center());
  }

  static QWidget* openAreaOf(ReviewPhotoCard* card) {
    return card->findChild<QWidget*>(QStringLiteral("photoCard.open"));
  }
  // The picture of the card's photo as shown (a card bound to another photo
  // before may still hold its old, hidden one).
  static QWidget* pictureOf(ReviewPhotoCard* card) {
    // The name alone is not enough to find the picture: the visible one is taken, and its parent
    // returned, because the parent is the control that takes the focus.
    for (QWidget* shown : card->findChildren<QWidget*>(QStringLiteral("photoCard.open"))) {
      if (shown->isVisible()) return shown->parentWidget();
    }
    return nullptr;
  }

  RecordingWriter engine;
  // First photo of each swipe page opened, in order; an empty list proves that none was opened.
  std::vector<qint64> swipeOpened;
  // What the scripted swipe page answers, one result per opening.
  std::deque<SwipeReviewResult> swipeResults;
};

// Ids run upward from first and the capture times rise with them, so sorting by time keeps the
// order of the ids: manyPhotos(11, 4) gives 11 to 14, taken at 1000 to 1003.
std::vector<PhotoDto> manyPhotos(int first, int count) {
  std::vector<PhotoDto> photos;
  for (int i = 0; i < count; ++i) photos.push_back(photo(first + i, {.takenAt = 1000 + i}));
  return photos;
}

TEST_F(ReviewScreenTest, TheGearIsTheAppBarsGearInOnSurfaceAt24Pixels) {
  auto screen = open(summary({}));
  auto* gear = screen->findChild<QAbstractButton*>(QStringLiteral("nav.settings"));
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(gear->iconSize(), QSize(24, 24));
  EXPECT_TRUE(drawnIn(gear->icon(), QSize(24, 24), QColor::fromRgba(activeColorScheme().onSurface)));
}

TEST_F(ReviewScreenTest, CompactBelow500PixelsOfHeight) {
  // The limit itself is not compact: 499 is, 500 is not. The resize below crosses the same limit
  // on an open screen, which must react without being built again.
  EXPECT_TRUE(ReviewScreen::isCompactHeight(499));
  EXPECT_FALSE(ReviewScreen::isCompactHeight(500));
  auto screen = open(summary({}), {800, 499});
  EXPECT_TRUE(screen->compact());
  screen->resize(800, 500);
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen->compact());
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("review.title"))->text(), QStringLiteral("Review · photos"));
}

// The settings page is a page of the stack: what it saved applies when it
// leaves, not when the review is next opened.
TEST_F(ReviewScreenTest, SettingsSavedOnTheSettingsPageApplyWhenItLeaves) {
  AppSettings saved;
  saved.splitBurstsTab = true;
  ReviewScreenParts parts;
  parts.services = quietServices();
  // Captured by reference, so each load returns what saved holds at that moment. The screen itself
  // starts from default settings, which is why the bursts tab is off until a reload.
  parts.services.loadSettings = [&saved]() -> QCoro::Task<AppSettings> { co_return saved; };
  AppNavigator navigator;
  navigator.registerRoute(QStringLiteral("/settings"), [] { return new QWidget; });
  auto* screen = new ReviewScreen(
      ReviewScreenArgs{{QStringLiteral("/photos")}, summary({}), AppSettings{}, {}, ScanSource::folders, std::nullopt},
      std::move(parts));
  navigator.setHome(screen);
  navigator.resize(1000, 720);
  navigator.show();
  QCoreApplication::processEvents();
  ASSERT_FALSE(screen->state().burstsTabEnabled());

  click(screen->findChild<QWidget*>(QStringLiteral("nav.settings")));
  // Two pages on the stack, the review and the settings page above it, so the click really opened
  // it.
  ASSERT_EQ(navigator.count(), 2);
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen->state().burstsTabEnabled()) << "nothing applies while the page is open";
  navigator.pop();
  // The settings are loaded again by a coroutine after the page leaves, so the result is waited
  // for and not read at once.
  QTRY_VERIFY(screen->state().burstsTabEnabled());
}

TEST_F(ReviewScreenTest, ABurstOfFiveHundredPhotosCreatesOnlyTheCardsOnScreen) {
  auto screen = open(summary({group(1, "similar", manyPhotos(1, 500), true)}));
  ReviewGridView* grid = screen->gridFor(SwipeTabKind::similar);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(screen->state().currentTabKind(), SwipeTabKind::similar);
  grid->bindNow();
  const int live = grid->liveCardCount();
  EXPECT_GT(live, 0);
  // The limit is loose on purpose: it allows for the rows kept ready around the view but is far
  // below 500 cards.
  EXPECT_LT(live, 80);
  // Steps of 700 stay just under the window height of 720, so the 29 stops from 0 to 19600 pass
  // over the content screen by screen and give recycling a chance to fail.
  for (int y = 0; y < 20000; y += 700) {
    grid->verticalScrollBar()->setValue(y);
    QCoreApplication::processEvents();
  }
  EXPECT_LT(grid->liveCardCount(), 80) << "cards are recycled while scrolling";
  // Shows that the loop moved through real content and did not sit at the end of a short grid.
  EXPECT_GT(grid->gridLayout().height, 20000);
}

TEST_F(ReviewScreenTest, ADecisionRepaintsItsCardWithoutARelayout) {
  auto screen = open(summary({}, {}, {}, manyPhotos(1, 30)));
  screen->findChild<QAbstractButton*>(QStringLiteral("review.tab.everythingElse"))->click();
  ReviewGridView* grid = screen->gridFor(SwipeTabKind::everythingElse);
  QCoreApplication::processEvents();
  // Read after the tab is open and laid out, so that a later difference can only come from the
  // decision.
  const int relayouts = grid->relayoutCount();
  ReviewPhotoCard* card = grid->cardForPhoto(1);
  ASSERT_NE(card, nullptr);
  click(card->findChild<QWidget*>(QStringLiteral("photoCard.delete")));
  settle(*screen);
  // The card found before the click is read again: the decision has to reach the same widget, not
  // a new one.
  EXPECT_EQ(card->state().decision, PhotoAction::remove);
  EXPECT_EQ(grid->relayoutCount(), relayouts);
  EXPECT_EQ(engine.calls, QStringList{"1 delete"});
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("review.pendingSummary"))->toolTip(),
            QStringLiteral("1 pending delete"));
}

TEST_F(ReviewScreenTest, SelectingSwapsTheBarsAndShiftClickSelectsARangeWithinOneGrid) {
  auto screen = open(summary({group(1, "similar", manyPhotos(1, 4)), group(2, "similar", manyPhotos(11, 4))}));
  ReviewGridView* grid = screen->gridFor(SwipeTabKind::similar);
  grid->bindNow();
  auto* pending = screen->findChild<QWidget*>(QStringLiteral("review.pendingCommitBar"));
  auto* batch = screen->findChild<QWidget*>(QStringLiteral("review.batchBar"));
  EXPECT_TRUE(pending->isVisible());
  // No anchor exists yet, so this Shift click selects photo 2 alone and makes it the anchor; the
  // one on photo 4 then adds 3 and 4.
  click(openAreaOf(grid->cardForPhoto(2)), Qt::ShiftModifier);
  settle(*screen);
  EXPECT_TRUE(batch->isVisible());
  EXPECT_FALSE(pending->isVisible());
  click(openAreaOf(grid->cardForPhoto(4)), Qt::ShiftModifier);
  settle(*screen);
  EXPECT_EQ(screen->state().decisions().selected().keys(), (std::vector<qint64>{2, 3, 4}));
  click(openAreaOf(grid->cardForPhoto(12)), Qt::ShiftModifier);
  settle(*screen);
  // Photo 12 is added alone, 3 + 1 = 4. A range drawn across the groups from an earlier anchor
  // would have taken photo 11 with it.
  EXPECT_EQ(screen->state().decisions().selected().size(), 4) << "another group's grid has its own anchor";
  click(screen->findChild<QWidget*>(QStringLiteral("review.selectionClear")));
  settle(*screen);
  EXPECT_TRUE(pending->isVisible());
  EXPECT_TRUE(screen->state().decisions().selected().empty());
}

TEST_F(ReviewScreenTest, WhileABulkWriteRunsTheBarsAndTheSwipeEntryAreOff) {
  auto screen = open(summary({group(1, "similar", {photo(1, {.keeper = true}), photo(2)})}, {}, {}, {photo(3)}));
  // Marked while the recording writer is still in place; the gated writer set below would hold
  // this write as well, and the await would not return.
  await(screen->state().decisions().setDecision(photo(3), PhotoAction::remove));
  Gate gate;
  // Each write stops at the gate, so the bulk write stays in progress for as long as the test
  // needs to look at the bars.
  screen->state().decisions().setWriterForTesting(
      [&gate](std::int64_t, std::optional<QString>) -> QCoro::Task<> { co_await gate.wait(); });
  screen->state().askAcceptAllScope = [](AcceptAllCounts) -> QCoro::Task<std::optional<AcceptAllScope>> {
    co_return AcceptAllScope::everywhere;
  };
  // Started but not awaited yet: awaiting it here would wait for a gate that is opened only
  // further down. The task is kept so its end can be awaited after that.
  auto running = screen->state().acceptAllSuggestions();
  QTRY_VERIFY(screen->state().bulkBusy());
  settle(*screen);
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("review.reviewAndCommit"))->isEnabled());
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("review.clearPending"))->isEnabled());
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("review.acceptAll"))->isEnabled());
  // The call returns without opening a page, so no id is recorded. The same call after the gate
  // opens shows that the bulk write was what stopped it.
  await(screen->openSwipeReview(1, SwipeTabKind::similar));
  EXPECT_TRUE(swipeOpened.empty());
  gate.open();
  await(std::move(running));
  settle(*screen);
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("review.reviewAndCommit"))->isEnabled());
  await(screen->openSwipeReview(1, SwipeTabKind::similar));
  EXPECT_EQ(swipeOpened, std::vector<qint64>{1});
}

TEST_F(ReviewScreenTest, NarrowScreensTurnTheBarButtonsIntoIcons) {
  // The button shows its icon alone at 470 and its text again at 480. In the narrow form the
  // tooltip carries the text that is no longer drawn.
  auto screen = open(summary({}, {}, {}, {photo(1)}), {470, 720});
  auto* commit = screen->findChild<QToolButton*>(QStringLiteral("review.reviewAndCommit"));
  EXPECT_EQ(commit->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(commit->toolTip(), QStringLiteral("Review & Commit"));
  screen->resize(480, 720);
  QCoreApplication::processEvents();
  EXPECT_EQ(commit->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(ReviewScreenTest, RatiosArrivingTogetherReflowOnceAroundTheFirstVisibleRow) {
  std::vector<GroupDto> groups;
  // Group g holds the photos 5000 + 4g to 5003 + 4g. No other test here uses ids in this range, so
  // the shared ratio cache cannot already know their paths.
  for (int g = 0; g < 40; ++g) groups.push_back(group(g, "similar", manyPhotos(5000 + g * 4, 4)));
  auto screen = open(summary(groups));
  ReviewGridView* grid = screen->gridFor(SwipeTabKind::similar);
  AspectRatioCache& cache = AspectRatioCache::instance();
  grid->verticalScrollBar()->setValue(3000);
  QCoreApplication::processEvents();
  // Reads started by the cards in view have to end first; a late answer would cause a reflow of
  // its own and spoil the count taken below.
  cache.waitForIdle();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  const GridLayout& layout = grid->gridLayout();
  const GridRow& top = layout.rows[static_cast<std::size_t>(layout.rowAt(3000))];
  ASSERT_EQ(top.kind, GridRowKind::packedRow);
  // Turns the row's first item back into a photo id. Group numbers and section numbers agree here,
  // so section 10 with item 2 is 5000 + 40 + 2 = 5042.
  const qint64 anchored = 5000 + top.section * 4 + top.items.front().photo;
  // Position of the card in the view, not in the content. After the reflow the content above has
  // another height, so this stays equal only if the scroll position is moved along with it.
  const int yBefore = grid->cardForPhoto(anchored)->y();
  const int relayouts = grid->relayoutCount();
  // Every photo turns out to be a wide panorama: rows above shrink in count.
  for (const GroupDto& g : groups) {
    // All 160 ratios are stored without returning to the event loop, so the grid can answer them
    // with one reflow.
    for (const PhotoDto& p : *g.photos) cache.store(QString::fromStdString(p.path), 2.0);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->relayoutCount(), relayouts + 1) << "one reflow for one turn's ratios";
  ASSERT_NE(grid->cardForPhoto(anchored), nullptr);
  EXPECT_EQ(grid->cardForPhoto(anchored)->y(), yBefore);
  // Ratio 2.0 at the row height of 210, which shows that the new ratio was used and not merely
  // stored.
  EXPECT_DOUBLE_EQ(grid->cardForPhoto(anchored)->width(), 420);
}

// Waits for the window-modal dialog `name` of the screen and clicks `button`.
void answerDialog(QWidget* screen, const QString& name, const QString& button, QStringList* labels = nullptr) {
  QDialog* dialog = nullptr;
  // Looks the dialog up again at each try, because it is created only after the click that asks
  // for it has been handled.
  QTRY_VERIFY((dialog = screen->findChild<QDialog*>(name)) != nullptr && dialog->isVisible());
  // The names are collected before the click, since the click may close the dialog and take its
  // labels along.
  if (labels) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) *labels << label->objectName();
  }
  auto* target = dialog->findChild<QAbstractButton*>(button);
  ASSERT_NE(target, nullptr) << button.toStdString();
  target->click();
}

TEST_F(ReviewScreenTest, DraggingTheGroupingSliderRegroupsOnceAtRelease) {
  auto screen = open(summary({group(1, "similar", {photo(1), photo(2)})}));
  // Set after the screen is open, so a regroup made by opening it would not count.
  regroupCalls = 0;
  click(screen->findChild<QWidget*>(QStringLiteral("review.grouping")));
  QSlider* slider = nullptr;
  QTRY_VERIFY((slider = screen->findChild<QSlider*>(QStringLiteral("sensitivityTile.slider"))) != nullptr &&
              slider->isVisible());
  // Marks the handle as held without a real mouse; while it is down, value changes are part of a
  // drag.
  slider->setSliderDown(true);
  for (int v = 300; v <= 520; v += 10) {  // a second of small movements
    slider->setValue(v);
    QCoreApplication::processEvents();
  }
  // After 23 value changes nothing has been regrouped: the change is noted as waiting, and the
  // release below lets it go ahead.
  EXPECT_EQ(regroupCalls, 0);
  EXPECT_TRUE(screen->state().regroupDebounceActive());
  slider->setSliderDown(false);
  QTRY_COMPARE(regroupCalls, 1);
  // The slider stopped at 520, which is 0.52, close enough to the preset at 0.5 to be drawn to it.
  // The label must name the preset too.
  EXPECT_DOUBLE_EQ(screen->state().settings().duplicateSensitivity, 0.5) << "0.52 snaps to the preset";
  EXPECT_FALSE(screen->state().regroupDebounceActive());
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("review.sensitivityLevel"))->text(), QStringLiteral("Balanced"));
  click(screen->findChild<QWidget*>(QStringLiteral("review.groupingDone")));
}

TEST_F(ReviewScreenTest, TheCommitScreenGetsTheQueueAndMovesPhotosOutAndBack) {
  ReviewScreenParts parts;
  parts.services = quietServices();
  std::vector<std::int64_t> handed;
  parts.commitScreen = [&handed](QWidget*, CommitScreenRequest request) -> QCoro::Task<> {
    for (const PhotoDto& p : request.pending) handed.push_back(p.id);
    EXPECT_TRUE(request.owner.mounted());
    EXPECT_EQ(request.categoryLabel(request.pending.front()), QStringLiteral("Similar group"));
    // The first photo in the queue is reported as committed and the last as queued again. Both
    // calls come while the request is still running, as a commit screen would make them.
    request.owner.committed(request.pending.front().id);
    request.owner.queuedAgain(request.pending.back().id);
    co_return;
  };
  ReviewScreen screen({{QStringLiteral("/p")},
                       summary({group(1, "similar", {photo(1), photo(2), photo(3)})}),
                       {},
                       {},
                       ScanSource::folders,
                       std::nullopt},
                      std::move(parts));
  screen.state().decisions().setWriterForTesting(engine.writer());
  // Photo 2 is marked before photo 1, so the order of marking differs from the order of the ids
  // and of the group.
  await(screen.state().decisions().setDecision(photo(2), PhotoAction::remove));
  await(screen.state().decisions().setDecision(photo(1), PhotoAction::remove));
  await(screen.openCommitScreen());
  EXPECT_EQ(handed, (std::vector<std::int64_t>{2, 1})) << "in the order of marking";
  // A committed photo is out of the model altogether: it counts as removed and has no decision
  // left, so it cannot be committed a second time. Photo 1, queued again, keeps its delete.
  EXPECT_TRUE(screen.state().decisions().isRemoved(2));
  EXPECT_FALSE(screen.state().decisions().decisionOf(2));
  EXPECT_EQ(screen.state().decisions().decisionOf(1), PhotoAction::remove);
  // The tabs hear of the removal only with the published changes, so the label count is read after
  // this: 3 photos less the committed one.
  settle(screen);
  EXPECT_EQ(screen.state().tabs().labelCount(SwipeTabKind::similar), 2) << "a committed photo leaves its tab";
}

TEST_F(ReviewScreenTest, ClearAllAsksThenClearsEveryPendingDelete) {
  auto screen = open(summary({}, {}, {}, {photo(1), photo(2), photo(3)}));
  await(screen->state().decisions().setDecision(photo(2), PhotoAction::remove));
  await(screen->state().decisions().setDecision(photo(1), PhotoAction::remove));
  await(screen->state().decisions().setDecision(photo(3), PhotoAction::keep));
  settle(*screen);
  // Forgets the three setup writes, so that the list below holds just what the dialog caused.
  engine.calls.clear();
  click(screen->findChild<QWidget*>(QStringLiteral("review.clearPending")));
  answerDialog(screen.get(), QStringLiteral("review.clearPendingDialog"), QStringLiteral("review.clearPendingConfirm"));
  QTRY_COMPARE(screen->state().pendingDeleteCount(), 0);
  // The deletes are cleared in the order they were marked, 2 before 1, and the kept photo 3 gets
  // no call.
  EXPECT_EQ(engine.calls, (QStringList{"2 none", "1 none"})) << "queue order";
  EXPECT_EQ(screen->state().decisions().decisionOf(3), PhotoAction::keep);
}

TEST_F(ReviewScreenTest, AcceptAllOnTheEverythingElseTabOffersOnlyEverywhere) {
  auto screen = open(summary({group(1, "similar", {photo(1, {.keeper = true}), photo(2)})}, {}, {}, {photo(3)}));
  screen->findChild<QAbstractButton*>(QStringLiteral("review.tab.everythingElse"))->click();
  click(screen->findChild<QWidget*>(QStringLiteral("review.acceptAll")));
  QStringList labels;
  answerDialog(screen.get(), QStringLiteral("review.acceptAllDialog"), QStringLiteral("review.acceptAllEverywhere"),
               &labels);
  EXPECT_FALSE(labels.contains(QStringLiteral("review.acceptAllTabLine")));
  // Photos 1 and 2 are not on the open tab, so their decisions prove that the choice reached the
  // other tabs: the keeper is kept, its companion marked.
  QTRY_COMPARE(screen->state().decisions().decisionOf(2) == PhotoAction::remove, true);
  EXPECT_EQ(screen->state().decisions().decisionOf(1), PhotoAction::keep);
  EXPECT_FALSE(screen->state().decisions().decisionOf(3)) << "everything else has no proposal";
}

TEST_F(ReviewScreenTest, TheSwipeChainOpensTheNextTabWithAnUndecidedPhoto) {
  // Similar, then screenshots (all decided) are skipped for low quality.
  auto screen = open(
      summary({group(1, "similar", {photo(1), photo(2)})}, {photo(5, {.decision = "delete"})}, {photo(7), photo(8)}));
  // Leaves photo 8 as the first undecided one of its tab, so the chain has to open there and not
  // at photo 7.
  await(screen->state().decisions().setDecision(photo(7), PhotoAction::keep));
  const std::vector<TabDescriptor> tabs = screen->state().tabDescriptors();
  const auto next = screen->state().nextTabWithUndecided(tabs, 1);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->kind, SwipeTabKind::lowQuality);
  // One answer for two openings: the first page asks for the next tab, the second finds no answer
  // and closes, which ends the chain.
  swipeResults.push_back(SwipeReviewResult{next->tabIndex});
  await(screen->openSwipeReview(1, SwipeTabKind::similar));
  EXPECT_EQ(swipeOpened, (std::vector<qint64>{1, 8}));
  EXPECT_EQ(screen->state().currentTabKind(), SwipeTabKind::lowQuality);
}

// A screen reader hears labels and tooltips, never identifiers: the grid with
// its cards, an exact-copy group, and the grouping sheet.
TEST_F(ReviewScreenTest, ScreenReadersHearLabelsNotIdentifiers) {
  auto screen = open(summary(
      {group(1, "similar", {photo(1, {.keeper = true}), photo(2)}), group(2, "exact_duplicate", {photo(3), photo(4)})},
      {photo(5)}));
  // The checker returns its findings as text, so an empty string means none and a failure prints
  // what it found.
  EXPECT_EQ(testing::accessibleNameProblems(screen.get()), "");
  click(screen->findChild<QWidget*>(QStringLiteral("review.grouping")));
  QDialog* sheet = nullptr;
  QTRY_VERIFY((sheet = screen->findChild<QDialog*>(QStringLiteral("review.groupingSheet"))) != nullptr &&
              sheet->isVisible());
  EXPECT_EQ(testing::accessibleNameProblems(sheet), "");
  // The sheet's preset chips are its own: no identifier of the settings tiles.
  QStringList chips;
  for (Chip* chip : sheet->findChildren<Chip*>()) chips << chip->objectName();
  EXPECT_EQ(chips, (QStringList{QStringLiteral("review.sensitivityPreset.low"),
                                QStringLiteral("review.sensitivityPreset.balanced"),
                                QStringLiteral("review.sensitivityPreset.high")}));
  click(screen->findChild<QWidget*>(QStringLiteral("review.groupingDone")));
}

// Key events and focus work properly only in the active window, so tests that use them call this
// first. The window has to be shown already, or the wait runs out.
void activate(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

QWidget* focused() { return QApplication::focusWidget(); }

// A photo opens full screen from the keyboard: a card's picture and an
// exact copy's row are buttons, Space and Enter open them.
TEST_F(ReviewScreenTest, APhotoOpensFromTheKeyboard) {
  auto screen =
      open(summary({group(1, "similar", {photo(1), photo(2)}), group(2, "exact_duplicate", {photo(3), photo(4)})}));
  activate(screen.get());
  ReviewGridView* grid = screen->gridFor(SwipeTabKind::similar);
  // The summary has an exact group, so the screen opens on the exact tab; the similar tab has to
  // be chosen before its cards can take the focus.
  screen->findChild<QAbstractButton*>(QStringLiteral("review.tab.similar"))->click();
  grid->bindNow();
  QWidget* picture = pictureOf(grid->cardForPhoto(2));
  EXPECT_EQ(testing::spokenName(picture), QStringLiteral("Open p2.jpg"));
  picture->setFocus();
  QTest::keyClick(picture, Qt::Key_Return);
  // The page closes at once because no answer is scripted, so the focus can be used again for the
  // next key.
  QTRY_COMPARE(swipeOpened, std::vector<qint64>{2});
  // Ctrl+Space chooses it, as Ctrl with a click does.
  QTest::keyClick(picture, Qt::Key_Space, Qt::ControlModifier);
  settle(*screen);
  EXPECT_TRUE(screen->state().decisions().isSelected(2));

  screen->findChild<QAbstractButton*>(QStringLiteral("review.tab.exact"))->click();
  ReviewGridView* exact = screen->gridFor(SwipeTabKind::exactDuplicates);
  exact->bindNow();
  // The second row belongs to photo 4, the second of its group, and the id recorded below confirms
  // it.
  QWidget* row = exact->findChildren<QWidget*>(QStringLiteral("review.exactCopyRow")).at(1);
  row->setFocus();
  QTest::keyClick(row, Qt::Key_Space);
  QTRY_COMPARE(swipeOpened, (std::vector<qint64>{2, 4}));
}

// When the grid binds its cards afresh (a swipe review or a commit changed
// what the tabs hold), the keyboard stays on the same control of the same
// photo rather than going to whatever control comes next.
TEST_F(ReviewScreenTest, TheKeyboardStaysOnItsPhotoWhenTheGridIsBoundAfresh) {
  auto screen =
      open(summary({group(1, "similar", {photo(1), photo(2)}), group(2, "exact_duplicate", {photo(3), photo(4)})}));
  activate(screen.get());
  struct Case {
    const char* what;
    SwipeTabKind kind;
    const char* tab;
    qint64 photoId;
    // Finds the control anew at each call. After a fresh binding the photo may sit in another
    // widget, so a pointer from before would prove nothing.
    std::function<QWidget*(ReviewGridView*)> control;
  };
  const Case cases[] = {
      {"a card's picture", SwipeTabKind::similar, "review.tab.similar", 2,
       [](ReviewGridView* grid) { return pictureOf(grid->cardForPhoto(2)); }},
      {"a card's keep button", SwipeTabKind::similar, "review.tab.similar", 2,
       [](ReviewGridView* grid) {
         return grid->cardForPhoto(2)->findChild<QWidget*>(QStringLiteral("photoCard.keep"));
       }},
      {"an exact copy's row", SwipeTabKind::exactDuplicates, "review.tab.exact", 4,
       [](ReviewGridView* grid) {
         for (auto* row : grid->findChildren<ExactCopyRow*>()) {
           // Rows kept for reuse can be hidden and still hold an old photo, so both the visibility
           // and the id are checked.
           if (row->isVisible() && row->photo().id == 4) return static_cast<QWidget*>(row);
         }
         return static_cast<QWidget*>(nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen->findChild<QAbstractButton*>(QLatin1String(c.tab))->click();
    ReviewGridView* grid = screen->gridFor(c.kind);
    grid->bindNow();
    QWidget* control = c.control(grid);
    ASSERT_NE(control, nullptr);
    // Name and class are noted before the fresh binding, after which the old widget may belong to
    // another photo or be gone; the class name is static text and outlives it.
    const QString name = control->objectName();
    const char* type = control->metaObject()->className();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());

    // Announces a change without altering a decision, so the grid binds afresh while its contents
    // stay the same.
    screen->state().decisions().touch();
    settle(*screen);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), name);
    EXPECT_STREQ(focus->metaObject()->className(), type);
    EXPECT_TRUE(focus->isVisible());
    QWidget* shown = c.control(grid);
    // The name and class above could match the same control of a neighbouring photo; comparing
    // with a new lookup ties the focus to this one.
    EXPECT_EQ(focus, shown) << "on the control of photo " << c.photoId;
  }
}

// Tab goes down a long grid card by card, and the grid scrolls so that the
// control the focus is on shows whole.
TEST_F(ReviewScreenTest, TabScrollsTheGridToTheFocusedControl) {
  auto screen = open(summary({}, {}, {}, manyPhotos(1, 60)));
  screen->findChild<QAbstractButton*>(QStringLiteral("review.tab.everythingElse"))->click();
  activate(screen.get());
  ReviewGridView* grid = screen->gridFor(SwipeTabKind::everythingElse);
  grid->bindNow();
  QWidget* first = pictureOf(grid->cardForPhoto(1));
  first->setFocus();
  int cardsVisited = 0;
  // Ends at the bottom of the grid, where the next Tab may rightly leave it. The limit of 120
  // stops keeps a grid that does not scroll from looping on.
  for (int i = 0; i < 120 && grid->verticalScrollBar()->value() < grid->verticalScrollBar()->maximum(); ++i) {
    QTest::keyClick(focused(), Qt::Key_Tab);
    QWidget* now = focused();
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(grid->viewport()->isAncestorOf(now))
        << "left the grid at stop " << i << " for " << testing::describe(now).toStdString();
    // The control's place is mapped to the view, the part of the grid that is on screen, so the
    // check fails if even an edge of it is cut off.
    const QRect shown(now->mapTo(grid->viewport(), QPoint()), now->size());
    EXPECT_TRUE(grid->viewport()->rect().contains(shown)) << now->objectName().toStdString() << " at " << i;
    // Counts the stops other than pictures, so a walk that went from picture to picture and
    // skipped the buttons would leave it at 0.
    cardsVisited += now->objectName() == QLatin1String("photoCard.open") ? 0 : 1;
  }
  EXPECT_GT(grid->verticalScrollBar()->value(), 0) << "the grid followed the focus down";
  EXPECT_GT(cardsVisited, 0);
}

// The bar's "Review & Commit" and the sort button's hover wash are pills:
// round at their ends, not square (a button lower than its two radii lost
// them).
TEST_F(ReviewScreenTest, TheCommitButtonAndTheSortHoverAreRound) {
  auto screen = open(summary({group(1, "similar", {photo(1, {.keeper = true}), photo(2)})}, {photo(5)}));
  await(screen->state().decisions().setDecision(photo(2), PhotoAction::remove));
  settle(*screen);
  for (const char* name : {"review.reviewAndCommit", "review.sort"}) {
    SCOPED_TRACE(name);
    QWidget* button = nullptr;
    for (QWidget* w : screen->findChildren<QWidget*>(QLatin1String(name))) {
      // Several widgets may have this name, in layouts for other sizes for example, so the visible
      // one is measured.
      if (w->isVisible()) button = w;
    }
    ASSERT_NE(button, nullptr);
    // Sets the flag that Qt sets when the pointer enters, so the result does not depend on where
    // the real pointer is.
    button->setAttribute(Qt::WA_UnderMouse, true);  // the hover wash shows
    // What the button paints itself, over nothing.
    QImage look(button->size(), QImage::Format_ARGB32_Premultiplied);
    look.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, which would otherwise fill the
    // corners and make round ends look square.
    button->render(&look, QPoint(), QRegion(), QWidget::DrawChildren);
    // Two pixels in from the left at half height: row 19 for a height of 40, row 20 for 41. A
    // round end is already filled there.
    const QRgb fill = look.pixel(2, look.height() / 2 - 1 + look.height() % 2);
    const QRgb middle = look.pixel(look.width() / 2, 1);
    EXPECT_EQ(fill, middle) << "the fill reaches the edges between the ends";
    // Outside a round corner the image stays transparent and differs from the fill; a square
    // button would have the fill there too.
    EXPECT_NE(look.pixel(0, 0), middle) << "a square corner";
    EXPECT_NE(look.pixel(look.width() - 1, look.height() - 1), middle) << "a square corner";
  }
}

// The strip of tabs is one stop of Tab, and it is the shown tab's: also when
// that tab was chosen without the keyboard (the swipe review continuing to
// the next tab, a click), never the first tab or the one focused before.
TEST_F(ReviewScreenTest, TabReachesTheShownTab) {
  auto screen = open(summary({group(1, "similar", {photo(1, {.keeper = true}), photo(2)})}, {photo(5)}));
  activate(screen.get());
  // The order goes forward and then back to a tab before the others, so a strip that kept its
  // first or its previous stop would fail.
  for (const char* shown : {"review.tab.similar", "review.tab.screenshots", "review.tab.exact"}) {
    SCOPED_TRACE(shown);
    auto* tab = screen->findChild<QAbstractButton*>(QLatin1String(shown));
    ASSERT_NE(tab, nullptr);
    // click() does not move the focus, which makes this the case of a tab chosen without the
    // keyboard.
    tab->click();
    QStringList tabStops;
    for (QWidget* stop : testing::tabWalk(screen.get())) {
      if (stop->objectName().startsWith(QLatin1String("review.tab."))) tabStops << stop->objectName();
    }
    EXPECT_EQ(tabStops, QStringList{QLatin1String(shown)});
  }
}

// The tabs are heard as tabs, the shown one selected, and are one stop of
// Tab: the arrows go from tab to tab. A card's buttons say which photo they
// act on.
TEST_F(ReviewScreenTest, TabsAreHeardAsTabsAndCardButtonsNameTheirPhoto) {
  auto screen = open(summary({group(1, "similar", {photo(1, {.keeper = true}), photo(2)})}, {photo(5)}));
  activate(screen.get());
  const QList<QAbstractButton*> tabs = screen->findChildren<QAbstractButton*>(QRegularExpression("^review\\.tab\\."));
  ASSERT_GE(tabs.size(), 2);
  for (QAbstractButton* tab : tabs) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tab);
    EXPECT_EQ(face->role(), QAccessible::PageTab) << tab->objectName().toStdString();
    EXPECT_EQ(face->text(QAccessible::Name), tab->text());
    // Compared for each tab, so the shown one must be reported as selected and the others as not
    // selected.
    EXPECT_EQ(face->state().selected, tab->isChecked());
    EXPECT_EQ(face->parent()->role(), QAccessible::PageTabList);
  }
  QAbstractButton* similar = screen->findChild<QAbstractButton*>(QStringLiteral("review.tab.similar"));
  ASSERT_TRUE(similar->isChecked());
  similar->setFocus();
  QTest::keyClick(similar, Qt::Key_Right);
  // One press of the arrow does two things, shown by the two checks: it changes the tab and takes
  // the focus along. Left from there returns to the start, so the two tabs are neighbours.
  EXPECT_EQ(screen->state().currentTabKind(), SwipeTabKind::screenshots);
  EXPECT_EQ(focused()->objectName(), QStringLiteral("review.tab.screenshots"));
  QTest::keyClick(focused(), Qt::Key_Left);
  EXPECT_EQ(screen->state().currentTabKind(), SwipeTabKind::similar);
  ReviewGridView* grid = screen->gridFor(SwipeTabKind::similar);
  grid->bindNow();
  ReviewPhotoCard* card = grid->cardForPhoto(2);
  // The spoken name carries the file name because a listener cannot see which card the button is
  // on. The tooltip checked last stays short, as the eye has the picture beside it.
  EXPECT_EQ(testing::spokenName(card->findChild<QWidget*>(QStringLiteral("photoCard.keep"))),
            QStringLiteral("Keep: p2.jpg"));
  EXPECT_EQ(testing::spokenName(card->findChild<QWidget*>(QStringLiteral("photoCard.delete"))),
            QStringLiteral("Mark for deletion: p2.jpg"));
  EXPECT_EQ(testing::spokenName(card->findChild<QWidget*>(QStringLiteral("photoCard.keepOnly"))),
            QStringLiteral("Keep only this, reject rest of group: p2.jpg"));
  EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("photoCard.keep"))->toolTip(), QStringLiteral("Keep"));
}

// Every tab by Tab: the app bar, the tabs, the tab's content, the bottom
// bar, in reading order, every stop named and with a role.
TEST_F(ReviewScreenTest, TabWalksEveryTabInReadingOrderAndEveryStopIsNamed) {
  // The summary has something for each of the five tabs, so no walk goes through an empty page.
  auto screen = open(summary({group(1, "similar", {photo(1, {.keeper = true}), photo(2), photo(6)}),
                              group(2, "exact_duplicate", {photo(3, {.keeper = true}), photo(4)})},
                             {photo(5)}, {photo(7, {.unusable = true})}, {photo(8), photo(9)}));
  activate(screen.get());
  const QList<QAbstractButton*> tabs = screen->findChildren<QAbstractButton*>(QRegularExpression("^review\\.tab\\."));
  ASSERT_EQ(tabs.size(), 5);
  for (QAbstractButton* tab : tabs) {
    SCOPED_TRACE(tab->objectName().toStdString());
    tab->click();
    settle(*screen);
    EXPECT_EQ(testing::tabWalkProblems(screen.get(), 8), "");
  }
}

// After "Accept all" on the exact copies, the kept copies' delete buttons
// carry a coach mark. The grid was scrolled: some of those buttons lie in
// the rows kept ready above and below the view. The mark shows on one in
// sight, never over the bars, and keeps the keyboard until it is closed.
TEST_F(ReviewScreenTest, AcceptAllOnExactCopiesShowsItsCoachMarkInSightAndKeepsTheKeyboard) {
  AppTestEnv env;
  // Both objects are shared by the process, so they are reset here and again at the end; marks
  // seen in one test would otherwise decide what another shows.
  CoachMarkController::resetForTesting();
  CoachMarkManager::resetForTesting();
  await(CoachMarkController::instance().load());
  // With the others marked as seen, only the mark under test can come up. The stored state is
  // loaded first, so that it cannot replace these entries later.
  for (CoachMarkId id : kCoachMarkIds) {
    if (id != CoachMarkId::deleteAfterKeep) await(CoachMarkController::instance().markSeen(id));
  }
  std::vector<GroupDto> groups;
  for (int g = 0; g < 30; ++g) {
    // Group g has the keeper 100 + 2g and the copy 101 + 2g, so the last one holds 158 and 159 and
    // no id appears twice.
    groups.push_back(group(g, "exact_duplicate", {photo(100 + 2 * g, {.keeper = true}), photo(101 + 2 * g)}));
  }
  AppNavigator navigator;
  new MessageArea(&navigator);  // the window's own, as the root window has
  ReviewScreenParts parts;
  parts.services = quietServices();
  auto* screen = new ReviewScreen(
      ReviewScreenArgs{
          {QStringLiteral("/photos")}, summary(groups), AppSettings{}, {}, ScanSource::folders, std::nullopt},
      std::move(parts));
  screen->state().decisions().setWriterForTesting(engine.writer());
  navigator.setHome(screen);
  navigator.resize(1000, 720);
  navigator.show();
  activate(&navigator);
  ReviewGridView* grid = screen->gridFor(SwipeTabKind::exactDuplicates);
  ASSERT_EQ(screen->state().currentTabKind(), SwipeTabKind::exactDuplicates);
  // Halfway down, there are rows on both sides of the view, which gives the mark wrong buttons to
  // choose from: some that exist but are out of sight.
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
  QCoreApplication::processEvents();
  QWidget* acceptAll = screen->findChild<QWidget*>(QStringLiteral("review.acceptAll"));
  screen->state().askAcceptAllScope = [](AcceptAllCounts) -> QCoro::Task<std::optional<AcceptAllScope>> {
    co_return AcceptAllScope::currentTab;
  };
  // Keeps the keeper of each group, which puts many possible targets for the mark into the grid at
  // once.
  await(screen->state().acceptAllSuggestions());
  settle(*screen);
  CoachMarkManager& marks = CoachMarkManager::instance();
  QTRY_VERIFY(marks.current() == CoachMarkId::deleteAfterKeep);
  CoachMarkOverlay* overlay = marks.overlay();
  ASSERT_NE(overlay, nullptr);
  // The hole is given in the overlay's coordinates, so the view is mapped to the overlay's parent
  // before the two are compared.
  const QRect view(grid->viewport()->mapTo(overlay->parentWidget(), QPoint()), grid->viewport()->size());
  EXPECT_FALSE(overlay->hole().isEmpty());
  EXPECT_TRUE(QRectF(view).contains(overlay->hole())) << "the marked control is in sight, its ring inside the view";
  EXPECT_TRUE(overlay->rect().contains(overlay->callout()->geometry())) << "the callout is on the window";

  // The keyboard is the mark's: Tab stays on "Got it", nothing under it moves.
  ASSERT_NE(focused(), nullptr);
  EXPECT_EQ(focused()->objectName(), QStringLiteral("coachMark.gotIt"));
  // The page below has many controls that Tab could go to, so staying on the same button shows
  // that the overlay holds the focus.
  QTest::keyClick(focused(), Qt::Key_Tab);
  EXPECT_EQ(focused()->objectName(), QStringLiteral("coachMark.gotIt"));
  int accepted = 0;
  QObject::connect(qobject_cast<QAbstractButton*>(acceptAll), &QAbstractButton::clicked, [&accepted] { ++accepted; });
  // Sent to the window and not to the button: a click on the widget itself would skip the search
  // for what lies on top, and the overlay would have no chance to catch it.
  QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {},
                    acceptAll->mapTo(&navigator, acceptAll->rect().center()));
  EXPECT_EQ(accepted, 0);
  // Esc closes it; the keyboard goes back to the page.
  QTest::keyClick(focused(), Qt::Key_Escape);
  QTRY_VERIFY(!marks.current());
  // Waited for separately, because the mark may leave the screen before it is stored as seen.
  QTRY_VERIFY(CoachMarkController::instance().isSeen(CoachMarkId::deleteAfterKeep));
  // No focus at all is accepted too; what must not happen is that it stays with a control outside
  // the page.
  EXPECT_TRUE(focused() == nullptr || screen->isAncestorOf(focused()));
  CoachMarkManager::resetForTesting();
  CoachMarkController::resetForTesting();
}

}  // namespace
}  // namespace zandel::testing
