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

  std::vector<GroupDto> byDate{group(1, "similar", {photo(1)}), group(2, "similar", {photo(2, {.takenAt = 50})}),
                               group(3, "similar", {photo(3, {.takenAt = 10}), photo(4, {.takenAt = 90})})};
  sortGroups(byDate, ReviewSortMode::date, false);
  EXPECT_EQ(idsOf(byDate), (std::vector<std::int64_t>{2, 3, 1}));
  sortGroups(byDate, ReviewSortMode::date, true);
  EXPECT_EQ(idsOf(byDate), (std::vector<std::int64_t>{3, 2, 1}));
}

TEST(ReviewSortTest, SpaceSavingsLeavesTheKeepersOut) {
  std::vector<GroupDto> groups{group(1, "similar", {photo(1, {.keeper = true, .size = 9000}), photo(2, {.size = 10})}),
                               group(2, "similar", {photo(3, {.size = 500}), photo(4, {.size = 500})})};
  sortGroups(groups, ReviewSortMode::potentialSpaceSavings, false);
  EXPECT_EQ(idsOf(groups), (std::vector<std::int64_t>{2, 1}));
}

TEST(ReviewSortTest, KeepersFirstThenEarlierCaptureThenNone) {
  std::vector<PhotoDto> photos{photo(1), photo(2, {.takenAt = 20}), photo(3, {.keeper = true}),
                               photo(4, {.takenAt = 10})};
  sortForReview(photos);
  std::vector<std::int64_t> ids;
  for (const PhotoDto& p : photos) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 4, 2, 1}));
}

class ReviewTabsTest : public ::testing::Test {
 protected:
  void SetUp() override { useEnglish(); }
  AppSettings settings;
  QSet<qint64> removed;
};

TEST_F(ReviewTabsTest, BurstsGoToTheirOwnTabOnlyWhenItIsShown) {
  const ScanSummaryDto s =
      summary({group(1, "similar", {photo(1), photo(2)}, true), group(2, "similar", {photo(3), photo(4)})});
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
  EXPECT_EQ(ReviewTabs::build(onlyUngrouped, settings, false, true, removed).initialTabIndex(), 4);
  EXPECT_EQ(ReviewTabs::build(summary({}), settings, false, true, removed).initialTabIndex(), 0);
}

TEST_F(ReviewTabsTest, BlurSensitivityMovesUngroupedPhotosBetweenTabs) {
  // Threshold 48 at 0.2 and 102 at 0.8.
  const ScanSummaryDto s = summary({}, {}, {photo(9, {.blur = 1000, .unusable = true})}, {photo(1, {.blur = 70})});
  settings.blurSensitivity = 0.2;
  ReviewTabs tabs = ReviewTabs::build(s, settings, false, true, removed);
  EXPECT_EQ(tabs.flatPhotos(SwipeTabKind::everythingElse).size(), 1u);
  EXPECT_EQ(tabs.flatPhotos(SwipeTabKind::lowQuality).size(), 1u);
  settings.blurSensitivity = 0.8;
  tabs = ReviewTabs::build(s, settings, false, true, removed);
  EXPECT_TRUE(tabs.flatPhotos(SwipeTabKind::everythingElse).empty());
  EXPECT_EQ(tabs.flatPhotos(SwipeTabKind::lowQuality).size(), 2u) << "the summary's unusable photo stays";
}

}  // namespace
}  // namespace zandel::testing
