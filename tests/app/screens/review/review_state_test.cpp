/*
 * Drives a ReviewState through its public calls and checks what reaches the user, the engine and
 * the settings store. The fixture hands the state a recording host, a recording decision writer
 * and scripted load, save and regroup services. A test prepares an answer or a failure, calls the
 * state, then reads the recorders, the decisions or the tabs. Calls that return a task are
 * awaited, while the others are followed by settle() where their queued work matters. The state
 * points into the fixture, so it has to be destroyed before the fixture is.
 */
#include "screens/review/review_state.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/screens/review/review_fixtures.h"
#include "l10n/app_localizations_ext.h"
#include "screens/review/review_suggestions.h"
#include "support/await.h"

namespace zandel::testing {
namespace {

// Settings store and regroup call the state reaches, scripted.
struct ScriptedServices {
  // Plays the settings file: loads return it and a successful save replaces it. Tests also write
  // to it directly to stand for a change made elsewhere.
  AppSettings stored;
  int saves = 0;
  bool failSave = false;
  struct Regroup {
    std::vector<std::int64_t> ids;
    double sensitivity = 0;
  };
  // One entry per regroup call, in call order. The index of an entry is the call number that
  // delayMs and answer receive, starting at 0.
  std::vector<Regroup> regroups;
  // Per call: how long the engine takes, and what it answers.
  std::function<int(int call)> delayMs = [](int) { return 0; };
  std::function<RegroupResultDto(int call)> answer = [](int) { return RegroupResultDto{}; };

  // The lambdas capture this, so the object must stay alive and at the same address while the
  // returned services are in use.
  ReviewServices services() {
    ReviewServices s;
    s.loadSettings = [this]() -> QCoro::Task<AppSettings> { co_return stored; };
    s.saveSettings = [this](AppSettings settings) -> QCoro::Task<> {
      // Thrown before stored is touched, so a failed save leaves the old record in place. The
      // exception reaches the caller when it awaits the task.
      if (failSave) throw std::runtime_error("disk full");
      ++saves;
      stored = settings;
      co_return;
    };
    s.regroup = [this](std::vector<std::int64_t> ids, std::vector<ScanRootDto>,
                       ScanOptionsDto) -> QCoro::Task<RegroupResultDto> {
      // Fixed before the entry is added and before any wait, so overlapping calls each keep their
      // own number however late they finish.
      const int call = static_cast<int>(regroups.size());
      // The sensitivity is read from the saved record, not from the options argument, so it shows
      // what the store held at the moment of the call.
      regroups.push_back({ids, stored.duplicateSensitivity});
      const int delay = delayMs(call);
      // With no delay the body never suspends and needs no event loop to finish, which is what
      // lets settle() be enough in most tests.
      if (delay > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        // The timer must already be running here, as awaiting an inactive one does not suspend.
        // Afterwards the body still reads this through the lambda object, so the services must
        // outlive the wait.
        co_await timer;
      }
      co_return answer(call);
    };
    return s;
  }
};

class ReviewStateTest : public ::testing::Test {
 protected:
  void SetUp() override { useEnglish(); }
  // The settings go to the state only; scripted.stored keeps its own value. A test that needs the
  // two to agree has to set both.
  std::unique_ptr<ReviewState> open(ScanSummaryDto s, AppSettings settings = {}) {
    ReviewScreenArgs args{{QStringLiteral("/photos")}, std::move(s), settings, {}, ScanSource::folders, std::nullopt};
    auto state = std::make_unique<ReviewState>(std::move(args), &host, scripted.services());
    // Installed before the state is handed out, so decisions made by a test go to the recording
    // engine from the first one on.
    state->decisions().setWriterForTesting(engine.writer());
    return state;
  }
  // Runs what is already queued, for calls that give no task to await. It does not wait for time
  // to pass, so a regroup with a real delay needs await() instead.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  RecordingHost host;
  RecordingWriter engine;
  ScriptedServices scripted;
};

// Photo 1 is a keeper already marked keep, and photos 2 and 3 are already marked delete, so there
// is nothing left to count and the scope question must be skipped.
TEST_F(ReviewStateTest, NothingNewToMarkShowsAMessageAndNoDialog) {
  auto state = open(
      summary({group(1, "similar", {photo(1, {.keeper = true, .decision = "keep"}), photo(2, {.decision = "delete"})})},
              {photo(3, {.decision = "delete"})}));
  bool asked = false;
  state->askAcceptAllScope = [&](AcceptAllCounts) -> QCoro::Task<std::optional<AcceptAllScope>> {
    asked = true;
    co_return AcceptAllScope::everywhere;
  };
  await(state->acceptAllSuggestions());
  EXPECT_FALSE(asked);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, QStringLiteral("Nothing new to mark. Everything already matches the suggestions."));
  EXPECT_TRUE(engine.calls.isEmpty());
}

// Accepting everything respects a keep the user set, so photo 2 enters neither count: photo 1
// gives the one keep and photo 3 the one delete. Accepting a single group's suggestion is explicit
// and overrides that keep.
TEST_F(ReviewStateTest, AcceptAllLeavesTheKeepAloneButTheGroupSuggestionDoesNot) {
  const std::vector<PhotoDto> photos{photo(1, {.keeper = true}), photo(2, {.decision = "keep"}), photo(3)};
  const ScanSummaryDto s = summary({group(1, "similar", photos)});
  {
    auto state = open(s);
    AcceptAllCounts seen;
    state->askAcceptAllScope = [&](AcceptAllCounts counts) -> QCoro::Task<std::optional<AcceptAllScope>> {
      seen = counts;
      co_return AcceptAllScope::everywhere;
    };
    await(state->acceptAllSuggestions());
    EXPECT_EQ(seen.allKeepCount, 1);
    EXPECT_EQ(seen.allDeleteCount, 1);
    EXPECT_EQ(state->decisions().decisionOf(1), PhotoAction::keep);
    EXPECT_EQ(state->decisions().decisionOf(2), PhotoAction::keep);
    EXPECT_EQ(state->decisions().decisionOf(3), PhotoAction::remove);
    ASSERT_FALSE(host.live().empty());
    EXPECT_EQ(host.live().back().text, QStringLiteral("Marked 1 keep and 1 pending delete."));
  }
  // A second state built from the same untouched summary, so photo 2 starts as keep again. Only
  // photo 1 is passed as the photo to keep, which turns 2 and 3 into deletes.
  auto state = open(s);
  await(state->acceptGroupSuggestion(s.groups->front(), {photos[0]}));
  EXPECT_EQ(state->decisions().decisionOf(2), PhotoAction::remove);
  EXPECT_EQ(state->decisions().decisionOf(3), PhotoAction::remove);
}

// The keep for photo 1 reaches the engine before a later write fails, so engine and map disagree.
// Undo must therefore also reset photos whose map entry never changed.
TEST_F(ReviewStateTest, UndoAfterAHalfFailedAcceptAllRestoresEngineAndMap) {
  auto state = open(summary({group(1, "similar", {photo(1, {.keeper = true}), photo(2), photo(3)})}));
  state->askAcceptAllScope = [](AcceptAllCounts) -> QCoro::Task<std::optional<AcceptAllScope>> {
    co_return AcceptAllScope::everywhere;
  };
  engine.failAtCall = 2;
  await(state->acceptAllSuggestions());
  EXPECT_FALSE(state->decisions().decisionOf(1)) << "the map keeps its entries after the failure";
  EXPECT_EQ(engine.stored[1], QStringLiteral("keep"));
  ASSERT_GE(host.live().size(), 1u);
  // Held by value, so the action can still be run if the host's messages change meanwhile.
  const ReviewMessage undo = host.live().back();
  ASSERT_EQ(undo.actionLabel, QStringLiteral("Undo"));
  EXPECT_EQ(undo.durationMs, 5000);
  // The writer has to work again, because undo itself writes to the engine.
  engine.failAtCall = -1;
  undo.onAction();
  settle();
  for (std::int64_t id : {1, 2, 3}) {
    EXPECT_EQ(engine.stored[id], std::nullopt) << id;
    EXPECT_FALSE(state->decisions().decisionOf(id)) << id;
  }
}

// Photos 1 and 2 are keeps and 3 to 5 are undecided, so selecting all five marks three and skips
// two.
TEST_F(ReviewStateTest, BatchDeleteSkipsTheKeptPhotosAndSaysSo) {
  std::vector<PhotoDto> photos;
  for (int i = 1; i <= 5; ++i)
    photos.push_back(photo(i, {.decision = i <= 2 ? std::optional<std::string>("keep") : std::nullopt}));
  auto state = open(summary({}, {}, {}, photos));
  for (const PhotoDto& p : photos) state->decisions().toggleSelected(p, true);
  await(state->applyToSelection(PhotoAction::remove));
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().text, QStringLiteral("Marked 3 photos for deletion. Skipped 2 photos marked Keep."));
  EXPECT_EQ(host.messages.back().objectName, QStringLiteral("review.batchSnackbar"));
  // Skipped photos stay selected so the user can still act on them, while marked ones leave the
  // selection.
  EXPECT_TRUE(state->decisions().isSelected(1));
  EXPECT_TRUE(state->decisions().isSelected(2));
  EXPECT_FALSE(state->decisions().isSelected(3));
  EXPECT_EQ(batchMarkSummary(AppLocalizationsX::l10n(), 0, 2),
            QStringLiteral("Marked 0 photos for deletion. Skipped 2 photos marked Keep."));
}

TEST_F(ReviewStateTest, KeepOnlyThisLeavesOtherKeepsAlone) {
  const GroupDto g =
      group(1, "similar", {photo(1), photo(2, {.decision = "keep"}), photo(3, {.decision = "keep"}), photo(4)});
  auto state = open(summary({g}));
  // The result is the number of other keeps left alone, here photos 2 and 3. Only the undecided
  // photo 4 becomes a delete.
  const int left = await(state->applyGroupKeeper(g, g.photos->front()));
  EXPECT_EQ(left, 2);
  EXPECT_EQ(state->decisions().decisionOf(1), PhotoAction::keep);
  EXPECT_EQ(state->decisions().decisionOf(4), PhotoAction::remove);
  EXPECT_EQ(host.live().back().text, QStringLiteral("Marked group keeper. 2 photos you marked Keep were left alone."));
}

TEST_F(ReviewStateTest, ASliderDragMakesOneRegroupAtReleaseWithTheSnappedValue) {
  auto state = open(summary(
      {group(1, "exact_duplicate", {photo(1), photo(2)}), group(2, "similar", {photo(3), photo(4)})}, {photo(5)}));
  // A second of movements, each well inside the debounce.
  for (int step = 0; step < 20; ++step) state->onDuplicateSensitivityChanged(0.3 + step * 0.011);
  // The last step reaches 0.3 + 19 * 0.011 = 0.509, yet nothing has been sent, because the
  // debounce is still pending.
  EXPECT_TRUE(state->regroupDebounceActive());
  EXPECT_TRUE(scripted.regroups.empty());
  // Release cancels the pending debounce and regroups at once; otherwise the drag would cause a
  // second call. 0.52 is close enough to snap to 0.5.
  state->onDuplicateSensitivityPicked(0.52);
  EXPECT_FALSE(state->regroupDebounceActive());
  settle();
  ASSERT_EQ(scripted.regroups.size(), 1u);
  EXPECT_DOUBLE_EQ(scripted.stored.duplicateSensitivity, 0.5);
  EXPECT_EQ(scripted.regroups[0].ids, (std::vector<std::int64_t>{3, 4, 5})) << "exact photos are not sent";
  EXPECT_EQ(state->groupingLevelLabel(), QStringLiteral("Balanced"));
  // 0.45 is 0.05 away from the balanced value and is not snapped to it, so the label falls back to
  // Custom.
  state->onDuplicateSensitivityPicked(0.45);
  EXPECT_EQ(state->groupingLevelLabel(), QStringLiteral("Custom"));
}

TEST_F(ReviewStateTest, TheLaterRegroupWinsAndExactGroupsStay) {
  const GroupDto exact = group(1, "exact_duplicate", {photo(1), photo(2)});
  auto state = open(summary({exact, group(2, "similar", {photo(3), photo(4)})}));
  // The group id carries the call number, so the id in the summary tells which answer was applied:
  // call 1 gives 101 and call 3 gives 103.
  scripted.answer = [](int call) {
    RegroupResultDto r;
    r.groups = makeWireList(std::vector<GroupDto>{group(100 + call, "similar", {photo(3), photo(4)})});
    return r;
  };
  // The older answer comes first.
  scripted.delayMs = [](int call) { return call == 0 ? 5 : 60; };
  // Both are started before either is awaited, so two requests are in flight together. Awaiting
  // them one after the other would never test the overlap.
  auto first = state->recluster(state->settings());
  auto second = state->recluster(state->settings());
  await(std::move(first));
  EXPECT_TRUE(state->reclustering()) << "only the latest request clears the strip";
  EXPECT_EQ(state->summary().groups->at(1).id, 2) << "the older answer is dropped";
  await(std::move(second));
  EXPECT_FALSE(state->reclustering());
  EXPECT_EQ(state->summary().groups->at(1).id, 101);
  // The later answer comes first.
  scripted.delayMs = [](int call) { return call == 2 ? 60 : 5; };
  auto third = state->recluster(state->settings());
  auto fourth = state->recluster(state->settings());
  await(std::move(fourth));
  EXPECT_FALSE(state->reclustering());
  EXPECT_EQ(state->summary().groups->at(1).id, 103);
  // Call 2 returns last but was asked first, so its group 102 must not replace 103.
  await(std::move(third));
  EXPECT_EQ(state->summary().groups->at(1).id, 103);
  // The scripted answer holds only the similar group, so the exact one can only come from the
  // state's earlier summary.
  EXPECT_EQ(state->summary().groups->at(0), exact) << "exact groups stay first and unchanged";
  EXPECT_EQ(state->summary().groups->size(), 2u);
}

// The fault: a regroup replaced the screenshots with those among the photos it
// was sent, which leaves out the exact groups the review keeps.
TEST_F(ReviewStateTest, ScreenshotsOfTheKeptExactGroupsStayInTheScreenshotsTabAfterARegroup) {
  PhotoDto shot = photo(1);
  PhotoDto shotCopy = photo(2);
  PhotoDto loose = photo(5);
  shot.isScreenshot = shotCopy.isScreenshot = loose.isScreenshot = true;
  const GroupDto exact = group(1, "exact_duplicate", {shot, shotCopy});
  auto state = open(summary({exact, group(2, "similar", {photo(3), photo(4)})}, {shot, shotCopy, loose}));
  ASSERT_EQ(state->tabs().flatPhotos(SwipeTabKind::screenshots).size(), 3u);
  scripted.answer = [loose](int) {
    RegroupResultDto r;
    r.groups = makeWireList(std::vector<GroupDto>{group(100, "similar", {photo(3), photo(4)})});
    // Only photo 5 is listed, as 1 and 2 sit in the exact group. The state has to add those two
    // back from what it already had.
    r.screenshots = makeWireList(std::vector<PhotoDto>{loose});
    return r;
  };
  await(state->recluster(state->settings()));
  std::vector<std::int64_t> ids;
  for (const PhotoDto& p : state->tabs().flatPhotos(SwipeTabKind::screenshots)) ids.push_back(p.id);
  // Sorted because the check is about which photos are present, not their order in the tab.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 5}));
}

// The commit screen's sections are worked out once per summary: a regroup
// that ungroups photos moves them to other sections.
TEST_F(ReviewStateTest, CommitSectionsFollowTheRegroupedSummary) {
  const PhotoDto blurred = photo(3, {.blur = 0});
  const PhotoDto sharp = photo(4);
  auto state = open(summary({group(1, "similar", {blurred, sharp})}));
  // While a photo is in a similar group, the group decides its section, even for the blurred one.
  for (const PhotoDto& p : {blurred, sharp}) {
    EXPECT_EQ(state->categoryLabel(p), QStringLiteral("Similar group"));
    EXPECT_EQ(state->usageTabOf(p), UsageTab::similar);
  }
  scripted.answer = [&](int) {
    RegroupResultDto r;
    r.ungrouped = makeWireList<PhotoDto>({blurred, sharp});
    return r;
  };
  await(state->recluster(state->settings()));
  // The same photo objects are passed as before, so a different section can only come from the new
  // summary. A result cached from the old one would fail here.
  EXPECT_EQ(state->categoryLabel(blurred), QStringLiteral("Low quality"));
  EXPECT_EQ(state->usageTabOf(blurred), UsageTab::quality);
  EXPECT_EQ(state->categoryLabel(sharp), QStringLiteral("Exact duplicates / everything else"));
  EXPECT_EQ(state->usageTabOf(sharp), UsageTab::other);
}

// A commit and its undo change only what their photos were in; the tabs the
// review shows afterwards are those a build over the committed set gives.
TEST_F(ReviewStateTest, ACommitUpdatesTheTabsWithoutBuildingThemAgain) {
  const ScanSummaryDto s =
      summary({group(1, "similar", {photo(1), photo(2), photo(3)}), group(2, "exact_duplicate", {photo(4), photo(5)}),
               group(3, "similar", {photo(6), photo(7)}, true)},
              {photo(8)}, {photo(9, {.unusable = true})}, {photo(10), photo(11, {.blur = 1})});
  AppSettings settings;
  settings.splitBurstsTab = true;
  auto state = open(s, settings);
  int contentChanges = 0;
  QObject::connect(state.get(), &ReviewState::contentChanged, [&] { ++contentChanges; });
  // Builds the expected tabs from the original summary and the current removed ids. It calls the
  // builder directly, so it does not raise the state's own build count.
  const auto reference = [&] {
    return tabsText(ReviewTabs::build(s, state->settings(), true, true, state->decisions().removedIds()));
  };
  ASSERT_EQ(tabsText(state->tabs()), reference());
  // Read after the state is open, so the initial build is not held against the commits that
  // follow.
  const int builds = state->tabsBuildCount();
  // The ids touch each group and each loose list, so the update is tried on every kind of source
  // in this summary. Six marks and one flush give a single contentChanged.
  for (qint64 id : {2, 4, 6, 8, 9, 11}) state->decisions().markCommitted(id);
  state->decisions().flushChanges();
  EXPECT_EQ(contentChanges, 1);
  EXPECT_EQ(tabsText(state->tabs()), reference());
  for (qint64 id : {4, 11}) state->decisions().markRestored(id);
  state->decisions().flushChanges();
  EXPECT_EQ(tabsText(state->tabs()), reference());
  EXPECT_EQ(state->tabsBuildCount(), builds) << "no build over the whole library";
  // Photo 4 was committed and then restored, so both exact photos count again.
  EXPECT_EQ(state->tabs().labelCount(SwipeTabKind::exactDuplicates), 2);
  // Photo 6 stays committed, which leaves photo 7 alone in its group, and a group of one is not
  // shown.
  EXPECT_EQ(state->tabs().visibleGroupCount(SwipeTabKind::bursts), 0);
}

TEST_F(ReviewStateTest, ARegroupWhoseSettingsSaveFailsClearsTheStripAndSaysSo) {
  auto state = open(summary({group(2, "similar", {photo(3), photo(4)})}));
  scripted.failSave = true;
  await(state->recluster(state->settings()));
  EXPECT_FALSE(state->reclustering());
  // The save comes before the regroup call, so a failed save means the engine is never asked.
  EXPECT_TRUE(scripted.regroups.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].objectName, QStringLiteral("review.errorSnackbar"));
}

TEST_F(ReviewStateTest, ASortChangeWritesOnlyItsFieldsOntoAFreshRecord) {
  auto state = open(summary({}));
  // Changed after the state took its own settings, so writing back the state's whole copy would
  // lose the 0.9. The save has to load the record first and change the sort fields only.
  scripted.stored.blurSensitivity = 0.9;  // saved by another screen meanwhile
  state->onSortModeChanged(ReviewSortMode::date);
  settle();
  EXPECT_EQ(scripted.stored.reviewSortMode, ReviewSortMode::date);
  EXPECT_TRUE(scripted.stored.reviewSortAscending);
  EXPECT_DOUBLE_EQ(scripted.stored.blurSensitivity, 0.9);
  // Each mode brings its own starting direction: date ascending, group size descending. The
  // state's settings change at once, so the next check needs no settle().
  state->onSortModeChanged(ReviewSortMode::groupSize);
  EXPECT_FALSE(state->settings().reviewSortAscending);
  state->onSortDirectionToggled();
  settle();
  EXPECT_TRUE(scripted.stored.reviewSortAscending);
}

TEST_F(ReviewStateTest, SettingsFromTheSettingsScreenChangeTabsAndRegroupOnlyWhenTheyDiffer) {
  auto state = open(summary({group(1, "similar", {photo(1), photo(2)}, true)}, {photo(3)}));
  state->setCurrentTab(2);
  // Copied from the state, so only the sort mode differs and neither the tabs nor the grouping has
  // a reason to change.
  AppSettings same = state->settings();
  same.reviewSortMode = ReviewSortMode::date;
  state->applySettings(same);
  settle();
  EXPECT_EQ(state->currentTab(), 2) << "a sort change keeps the tab";
  EXPECT_TRUE(scripted.regroups.empty()) << "same sensitivity, no regroup";
  AppSettings bursts = state->settings();
  bursts.splitBurstsTab = true;
  bursts.duplicateSensitivity = 0.8;
  state->applySettings(bursts);
  // The tabs change before the regroup is answered. These checks come before settle() because the
  // default scripted answer contains no groups.
  EXPECT_EQ(state->tabs().tabCount(), 6);
  EXPECT_EQ(state->currentTabKind(), SwipeTabKind::bursts) << "the first tab with something to review";
  settle();
  EXPECT_EQ(scripted.regroups.size(), 1u);
}

TEST_F(ReviewStateTest, TitleSuffixFromTheRootsLastFolder) {
  struct Case {
    QStringList roots;
    std::optional<QString> suffix;
    QString expected;
  };
  // A single root gives its last folder, even with backslashes and a trailing separator; several
  // roots give their number; a given suffix wins over the roots.
  for (const Case& c : {Case{{QStringLiteral("D:\\Photos\\2021\\")}, std::nullopt, QStringLiteral("2021")},
                        Case{{QStringLiteral("/a"), QStringLiteral("/b")}, std::nullopt, QStringLiteral("2 folders")},
                        Case{{QStringLiteral("/a")}, QStringLiteral("Mine"), QStringLiteral("Mine")}}) {
    // Built directly because open() fixes the root and passes no suffix.
    ReviewState state({c.roots, summary({}), {}, {}, ScanSource::folders, c.suffix}, &host, scripted.services());
    EXPECT_EQ(state.titleSuffix(), c.expected);
    EXPECT_EQ(AppLocalizationsX::l10n().reviewScreenTitle(state.titleSuffix()),
              QStringLiteral("Review · ") + c.expected);
  }
}

// Photos are marked in the order 3, 1, 99 to tell marking order apart from id or summary order.
TEST_F(ReviewStateTest, QueueFollowsInsertionOrderAndSkipsPhotosNotInTheSummary) {
  auto state = open(summary({}, {}, {}, {photo(1), photo(2), photo(3)}));
  await(state->decisions().setDecision(photo(3), PhotoAction::remove));
  await(state->decisions().setDecision(photo(1), PhotoAction::remove));
  await(state->decisions().setDecision(photo(99), PhotoAction::remove));
  const auto queue = state->pendingDeletePhotos();
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0].id, 3);
  EXPECT_EQ(queue[1].id, 1);
  // Photo 99 still counts as a pending delete although the queue has no photo to show for it, so
  // this number can exceed the queue's size.
  EXPECT_EQ(state->pendingDeleteCount(), 3);
}

}  // namespace
}  // namespace zandel::testing
