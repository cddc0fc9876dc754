/*
 * Checks the order in which groups and photos come up for review, and how a scan summary is split
 * into tabs. The sort tests run free functions in place on small hand-built lists and compare the
 * resulting ids. The tab tests pass a summary, the settings, two flags for the optional tabs and
 * the set of removed photo ids to ReviewTabs::build, then read counts and lists back. The last
 * test holds tabs that are updated in place against tabs built from scratch with the same removed
 * ids, so build serves as the reference for applyMembership.
 */
#include "screens/review/review_tabs.h"

#include <gtest/gtest.h>

#include "app/screens/review/review_fixtures.h"
#include "l10n/app_localizations_ext.h"
#include "screens/review/review_sort.h"

namespace zandel::testing {
namespace {

std::vector<std::int64_t> idsOf(const std::vector<GroupDto>& groups) {
  std::vector<std::int64_t> ids;
  for (const GroupDto& g : groups) ids.push_back(g.id);
  return ids;
}

TEST(ReviewSortTest, DateSortsAscendingAndEveryOtherModeDescending) {
  EXPECT_TRUE(defaultAscending(ReviewSortMode::date));
  for (ReviewSortMode m :
       {ReviewSortMode::potentialSpaceSavings, ReviewSortMode::groupSize, ReviewSortMode::similarity}) {
    EXPECT_FALSE(defaultAscending(m));
  }
  EXPECT_EQ(exactSortMode(ReviewSortMode::similarity), ReviewSortMode::date);
}

// Groups 1 and 4 have no similarity, and 2 and 5 tie at 0.5. Simply reversing the ascending result
// would give 4, 1, 3, 5, 2: missing keys would lead and the tie would flip. The direction may
// therefore only affect the comparison of two present, different keys.
TEST(ReviewSortTest, MissingKeysSortLastInBothDirectionsAndTiesKeepTheirOrder) {
  const std::vector<GroupDto> groups{
      group(1, "similar", {photo(1)}, false, std::nullopt), group(2, "similar", {photo(2)}, false, 0.5),
      group(3, "similar", {photo(3)}, false, 0.9), group(4, "similar", {photo(4)}, false, std::nullopt),
      group(5, "similar", {photo(5)}, false, 0.5)};
  std::vector<GroupDto> down = groups;
  sortGroups(down, ReviewSortMode::similarity, false);
  EXPECT_EQ(idsOf(down), (std::vector<std::int64_t>{3, 2, 5, 1, 4}));
  std::vector<GroupDto> up = groups;
  sortGroups(up, ReviewSortMode::similarity, true);
  EXPECT_EQ(idsOf(up), (std::vector<std::int64_t>{2, 5, 3, 1, 4}));

  // Group 3 spans 10 to 90 and lands behind group 2 at 50 when descending, so a group's date is
  // its earliest capture time; with the latest one it would lead. Group 1 has no capture time and
  // stays last both ways.
  std::vector<GroupDto> byDate{group(1, "similar", {photo(1)}), group(2, "similar", {photo(2, {.takenAt = 50})}),
                               group(3, "similar", {photo(3, {.takenAt = 10}), photo(4, {.takenAt = 90})})};
  sortGroups(byDate, ReviewSortMode::date, false);
  EXPECT_EQ(idsOf(byDate), (std::vector<std::int64_t>{2, 3, 1}));
  sortGroups(byDate, ReviewSortMode::date, true);
  EXPECT_EQ(idsOf(byDate), (std::vector<std::int64_t>{3, 2, 1}));
}

TEST(ReviewSortTest, SpaceSavingsLeavesTheKeepersOut) {
  // Group 1 can free only the 10 of photo 2, because the keeper's 9000 does not count. With the
  // keeper included it would reach 9010 and beat group 2, whose two photos add up to 1000.
  std::vector<GroupDto> groups{group(1, "similar", {photo(1, {.keeper = true, .size = 9000}), photo(2, {.size = 10})}),
                               group(2, "similar", {photo(3, {.size = 500}), photo(4, {.size = 500})})};
  sortGroups(groups, ReviewSortMode::potentialSpaceSavings, false);
  EXPECT_EQ(idsOf(groups), (std::vector<std::int64_t>{2, 1}));
}

// Photo 3 has no capture time yet leads, so the keeper flag outranks the date. The others follow
// as 10, 20 and then the photo without a time.
TEST(ReviewSortTest, KeepersFirstThenEarlierCaptureThenNone) {
  std::vector<PhotoDto> photos{photo(1), photo(2, {.takenAt = 20}), photo(3, {.keeper = true}),
                               photo(4, {.takenAt = 10})};
  sortForReview(photos);
  std::vector<std::int64_t> ids;
  for (const PhotoDto& p : photos) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 4, 2, 1}));
}

// GoogleTest creates a new fixture object for each test, so the settings start at their defaults
// and the removed set starts empty.
class ReviewTabsTest : public ::testing::Test {
 protected:
  void SetUp() override { useEnglish(); }
  AppSettings settings;
  QSet<qint64> removed;
};

TEST_F(ReviewTabsTest, BurstsGoToTheirOwnTabOnlyWhenItIsShown) {
  const ScanSummaryDto s =
      summary({group(1, "similar", {photo(1), photo(2)}, true), group(2, "similar", {photo(3), photo(4)})});
  // The two flags show the bursts tab and the everything-else tab. With both on, the burst leaves
  // the similar tab; with both off, it is listed there again and the count goes from 1 to 2. The
  // bursts tab sits ahead of the screenshots, which is why their index drops from 3 to 2.
  const ReviewTabs with = ReviewTabs::build(s, settings, true, true, removed);
  EXPECT_EQ(with.tabCount(), 6);
  EXPECT_EQ(with.visibleGroupCount(SwipeTabKind::bursts), 1);
  EXPECT_EQ(with.visibleGroupCount(SwipeTabKind::similar), 1);
  EXPECT_EQ(with.tabIndexOf(SwipeTabKind::screenshots), 3);
  const ReviewTabs without = ReviewTabs::build(s, settings, false, false, removed);
  EXPECT_EQ(without.tabCount(), 4);
  EXPECT_EQ(without.visibleGroupCount(SwipeTabKind::similar), 2);
  EXPECT_EQ(without.tabIndexOf(SwipeTabKind::screenshots), 2);
}

TEST_F(ReviewTabsTest, AGroupWithOneVisiblePhotoCountsInTheLabelButIsNotListed) {
  const ScanSummaryDto s = summary(
      {group(1, "similar", {photo(1), photo(2)}), group(2, "similar", {photo(3), photo(4)})}, {}, {}, {photo(5)});
  // Group 1 is left with photo 1 alone. The label still counts photos 1, 3 and 4, but only group 2
  // has the two visible photos that a listing needs.
  removed.insert(2);
  const ReviewTabs tabs = ReviewTabs::build(s, settings, false, true, removed);
  EXPECT_EQ(tabs.labelCount(SwipeTabKind::similar), 3);
  EXPECT_EQ(tabs.visibleGroupCount(SwipeTabKind::similar), 1);
  const auto descriptors = tabs.descriptors(AppLocalizationsX::l10n());
  EXPECT_EQ(descriptors[1].groups->size(), 1u);
  EXPECT_EQ(descriptors[1].name, QStringLiteral("Similar"));
}

TEST_F(ReviewTabsTest, InitialTabIsTheFirstWithSomethingToReview) {
  const ScanSummaryDto onlyUngrouped = summary({}, {}, {}, {photo(1)});
  // With the bursts tab hidden, index 4 is the everything-else tab, the only one with content
  // here. A summary with nothing in it falls back to the first tab.
  EXPECT_EQ(ReviewTabs::build(onlyUngrouped, settings, false, true, removed).initialTabIndex(), 4);
  EXPECT_EQ(ReviewTabs::build(summary({}), settings, false, true, removed).initialTabIndex(), 0);
}

TEST_F(ReviewTabsTest, BlurSensitivityMovesUngroupedPhotosBetweenTabs) {
  // Threshold 48 at 0.2 and 102 at 0.8.
  const ScanSummaryDto s = summary({}, {}, {photo(9, {.blur = 1000, .unusable = true})}, {photo(1, {.blur = 70})});
  // A blur of 70 lies above 48 and below 102, so photo 1 counts as sharp here and as blurred at
  // 0.8. Photo 9 scores 1000, beyond both thresholds, and is held in the low quality tab by its
  // unusable flag alone.
  settings.blurSensitivity = 0.2;
  ReviewTabs tabs = ReviewTabs::build(s, settings, false, true, removed);
  EXPECT_EQ(tabs.flatPhotos(SwipeTabKind::everythingElse).size(), 1u);
  EXPECT_EQ(tabs.flatPhotos(SwipeTabKind::lowQuality).size(), 1u);
  settings.blurSensitivity = 0.8;
  tabs = ReviewTabs::build(s, settings, false, true, removed);
  EXPECT_TRUE(tabs.flatPhotos(SwipeTabKind::everythingElse).empty());
  EXPECT_EQ(tabs.flatPhotos(SwipeTabKind::lowQuality).size(), 2u) << "the summary's unusable photo stays";
}

// A summary with every way a photo can sit in the tabs: exact, similar and
// burst groups (one exact burst, in two tabs), a group of one, a photo that is
// both a group member and a screenshot, screenshots, unusable photos,
// ungrouped photos below and above the blur threshold, keepers and capture
// times that make the sort orders matter.
ScanSummaryDto everyPlaceSummary() {
  // Ids 18 and 19 are unused and 29 is the highest, which the loop filling everyPhoto relies on.
  // Photo 13 is given the same capture time in both of its places.
  return summary(
      {group(1, "exact_duplicate", {photo(1, {.keeper = true}), photo(2, {.takenAt = 30}), photo(3, {.takenAt = 10})}),
       group(2, "similar", {photo(4, {.takenAt = 50, .size = 9000}), photo(5, {.size = 10})}, false, 0.4),
       group(3, "similar",
             {photo(6, {.takenAt = 7}), photo(7, {.keeper = true}), photo(8, {.takenAt = 5}), photo(9, {.takenAt = 6})},
             true, 0.9),
       group(4, "exact_duplicate", {photo(10, {.takenAt = 3}), photo(11, {.takenAt = 2})}, true),
       group(5, "similar", {photo(12), photo(13, {.takenAt = 90}), photo(14, {.keeper = true})}, false, 0.7),
       group(6, "similar", {photo(15, {.size = 500}), photo(16, {.size = 500})}),
       group(7, "exact_duplicate", {photo(17)})},
      {photo(13, {.takenAt = 90}), photo(20), photo(21), photo(22)},
      {photo(23, {.takenAt = 8, .unusable = true}), photo(24, {.unusable = true})},
      {photo(25, {.takenAt = 4, .blur = 10}), photo(26, {.takenAt = 40}), photo(27, {.keeper = true}),
       photo(28, {.takenAt = 20}), photo(29, {.blur = 1})});
}

TEST_F(ReviewTabsTest, ACommitOrItsUndoUpdatesTheTabsAsABuildWould) {
  // One batch handed to applyMembership. An id in both sets ends up restored.
  struct Step {
    QSet<qint64> committed;
    QSet<qint64> restored;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool burstsTab = true;
    bool everythingElseTab = true;
    ReviewSortMode sort = ReviewSortMode::potentialSpaceSavings;
  };
  QSet<qint64> everyPhoto;
  for (qint64 id = 1; id <= 29; ++id) everyPhoto.insert(id);
  const Case cases[] = {
      {"one photo of a group of three", {{{2}, {}}}},
      {"a group of two keeps one photo: counted, no longer listed", {{{4}, {}}}},
      {"both photos of a group, one batch after the other", {{{4}, {}}, {{5}, {}}}},
      {"an exact burst sits in two tabs", {{{10}, {}}}},
      {"an exact burst with the bursts tab hidden", {{{10, 6}, {}}}, false},
      {"a photo that is a group member and a screenshot", {{{13}, {}}}},
      {"every flat tab", {{{20, 23, 25, 27, 29}, {}}}},
      {"undo lists a group again in its place",
       {{{4, 5, 12, 15}, {}}, {{}, {4, 5}}},
       true,
       true,
       ReviewSortMode::groupSize},
      {"undo puts flat photos back in order", {{{20, 21, 26, 27, 23}, {}}, {{}, {21, 27, 23}}}},
      {"a part of a group comes back", {{{6, 7, 8}, {}}, {{}, {8}}}, true, false, ReviewSortMode::date},
      {"committed and brought back in one batch", {{{2, 20}, {}}, {{26, 3}, {2, 3}}}},
      {"everything, then everything back",
       {{everyPhoto, {}}, {{}, everyPhoto}},
       false,
       false,
       ReviewSortMode::similarity},
      {"photos outside the summary", {{{999}, {}}, {{}, {999}}}},
  };
  const ScanSummaryDto s = everyPlaceSummary();
  for (const Case& c : cases) {
    // The settings object is shared by all cases, so both sort fields are set again before each
    // build.
    settings.reviewSortMode = c.sort;
    settings.reviewSortAscending = defaultAscending(c.sort);
    QSet<qint64> committed;
    ReviewTabs tabs = ReviewTabs::build(s, settings, c.burstsTab, c.everythingElseTab, committed);
    for (const Step& step : c.steps) {
      // Uniting before subtracting lets a restore win within a batch. In the mixed case the first
      // step leaves {2, 20}; the second adds 26 and 3, then takes out 2 and 3, leaving {20, 26}.
      committed.unite(step.committed);
      committed.subtract(step.restored);
      // The first argument names every id the batch touched, even one whose state ends up
      // unchanged; the second is the full set afterwards. The copy is needed because unite changes
      // its object and the step is const.
      tabs.applyMembership(QSet<qint64>(step.committed).unite(step.restored), committed);
      // The same tabs object goes through all steps of a case, so the comparison after each step
      // also covers what earlier updates left behind.
      EXPECT_EQ(tabsText(tabs), tabsText(ReviewTabs::build(s, settings, c.burstsTab, c.everythingElseTab, committed)))
          << c.name;
    }
  }
}

}  // namespace
}  // namespace zandel::testing
