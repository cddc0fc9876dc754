/*
 * Pins down the functions that turn raw numbers, enum members and dates into the short texts used
 * in usage records. The tests share no state and can run in any order. The range, memory and week
 * tests walk tables with inputs on both sides of a limit and print the failing input. The
 * vocabulary tests walk whole enums from 0 to a named last member, so they rely on members
 * numbered without gaps.
 */
#include <QSet>

#include <gtest/gtest.h>

#include "usage_counters/src/day_keys.h"
#include "usage_counters/src/names.h"
#include "usage_counters/src/ranges.h"

namespace zandel {
namespace {

struct LabelCase {
  qint64 value;
  const char* label;
};

// An upper edge belongs to its own range: 10 is still 1-10 and 11 opens 11-50. A negative number
// counts as 0.
TEST(UsageRanges, PhotoRangeUsesInclusiveUpperEdges) {
  const LabelCase cases[] = {
      {0, "0"},           {1, "1-10"},        {10, "1-10"},         {11, "11-50"},     {50, "11-50"},
      {51, "51-100"},     {500, "101-500"},   {1000, "501-1k"},     {1001, "1k-5k"},   {5001, "5k-10k"},
      {25000, "10k-25k"}, {50000, "25k-50k"}, {100000, "50k-100k"}, {100001, "100k+"}, {-3, "0"}};
  for (const auto& c : cases) EXPECT_EQ(photoRange(c.value), QLatin1String(c.label)) << c.value;
}

// Input is in milliseconds, and 9999 is 9 whole seconds and stays <10s. Unlike with photo counts,
// an edge opens the next range: 60000 is 1-2m.
TEST(UsageRanges, DurationRangeWorksOnWholeSeconds) {
  const LabelCase cases[] = {{0, "<10s"},        {9999, "<10s"},      {10000, "10-30s"},   {29999, "10-30s"},
                             {30000, "30-60s"},  {60000, "1-2m"},     {120000, "2-5m"},    {300000, "5-15m"},
                             {900000, "15-30m"}, {1800000, "30-60m"}, {3599999, "30-60m"}, {3600000, "1h+"},
                             {86400000, "1h+"}};
  for (const auto& c : cases) EXPECT_EQ(durationRange(c.value), QLatin1String(c.label)) << c.value;
}

// Labels use 1024-based units: 104857600 is 100 * 1024 * 1024. The step named 0.5GB lies at
// 524288000, which is 500 of those megabytes and not half of 1073741824.
TEST(UsageRanges, SizeRangeGivesAnEdgeTheNextLabel) {
  const LabelCase cases[] = {{0, "<100MB"},          {104857599, "<100MB"},   {104857600, "100-500MB"},
                             {524288000, "0.5-1GB"}, {1073741823, "0.5-1GB"}, {1073741824, "1-5GB"},
                             {5368709120, "5-20GB"}, {21474836479, "5-20GB"}, {21474836480, "20GB+"},
                             {1LL << 40, "20GB+"}};
  for (const auto& c : cases) EXPECT_EQ(sizeRange(c.value), QLatin1String(c.label)) << c.value;
}

// 99 photos in 10000 ms are 9.9 per second and stay <10; 4999 make 499.9 and stay below 500+. A
// zero or negative time allows no division and takes the top label.
TEST(UsageRanges, ScanRateIsPhotosPerSecond) {
  struct RateCase {
    qint64 photos;
    qint64 ms;
    const char* label;
  };
  const RateCase cases[] = {{5, 0, "500+"},        {100, 10000, "10-50"},    {99, 10000, "<10"},
                            {0, 10000, "<10"},     {500, 10000, "50-100"},   {1000, 10000, "100-500"},
                            {5000, 10000, "500+"}, {4999, 10000, "100-500"}, {1, -5, "500+"}};
  for (const auto& c : cases) EXPECT_EQ(scanRate(c.photos, c.ms), QLatin1String(c.label)) << c.photos << "/" << c.ms;
}

// Rounding comes before the comparison: 8.4 becomes 8 and fits <=8, 8.5 becomes 9 and moves up,
// and 16.5 becomes 17, which is over 16.
TEST(UsageVocabulary, MemoryTierRoundsToWholeGibibytes) {
  const qint64 gib = 1LL << 30;
  struct TierCase {
    double gibibytes;
    MemoryTier tier;
    const char* wire;
  };
  const TierCase cases[] = {{4, MemoryTier::upTo8, "<=8"},        {8.4, MemoryTier::upTo8, "<=8"},
                            {8.5, MemoryTier::from8To16, "8-16"}, {16.4, MemoryTier::from8To16, "8-16"},
                            {16.5, MemoryTier::over16, "16+"},    {64, MemoryTier::over16, "16+"}};
  for (const auto& c : cases) {
    const MemoryTier tier = memoryTierFromBytes(static_cast<qint64>(c.gibibytes * gib));
    EXPECT_EQ(tier, c.tier) << c.gibibytes;
    EXPECT_EQ(wire(tier), QLatin1String(c.wire));
  }
}

// A tag has to match in full and in case, so pt-br does not find `ptBR`. These unmatched tags end
// at `en`, the fallback.
TEST(UsageVocabulary, LocaleFromTagMatchesWiresExactly) {
  EXPECT_EQ(usageLocaleFromTag(QStringLiteral("pt-BR")), UsageLocale::ptBR);
  EXPECT_EQ(usageLocaleFromTag(QStringLiteral("zh-Hans")), UsageLocale::zhHans);
  EXPECT_EQ(usageLocaleFromTag(QStringLiteral("ru")), UsageLocale::ru);
  EXPECT_EQ(usageLocaleFromTag(QStringLiteral("pt-br")), UsageLocale::en);
  EXPECT_EQ(usageLocaleFromTag(QStringLiteral("en-US")), UsageLocale::en);
  EXPECT_EQ(usageLocaleFromTag(QStringLiteral("sv")), UsageLocale::en);
}

TEST(UsageVocabulary, EveryWireIsUniqueAndFindsItsMember) {
  QSet<QString> seen;
  // The bound has to be the last member; one added behind `swipeUndo` would not be visited. The
  // fixed 57 below has to change with the list.
  for (int i = 0; i <= static_cast<int>(UsageCounter::swipeUndo); ++i) {
    const auto counter = static_cast<UsageCounter>(i);
    const QString w = wire(counter);
    EXPECT_FALSE(seen.contains(w)) << w.toStdString();
    seen.insert(w);
    EXPECT_EQ(usageCounterByWire(w), counter);
  }
  EXPECT_EQ(seen.size(), 57);
  for (int i = 0; i <= static_cast<int>(UsageBucket::freedSize); ++i) {
    const auto bucket = static_cast<UsageBucket>(i);
    EXPECT_EQ(usageBucketByWire(wire(bucket)), bucket);
  }
  EXPECT_FALSE(usageCounterByWire(QStringLiteral("setting.unknown")));
  EXPECT_FALSE(usageBucketByWire(QStringLiteral("launch")));
}

TEST(UsageVocabulary, DottedFamiliesAreBuiltFromMemberNames) {
  EXPECT_EQ(wire(decisionCounter(DecisionSource::grid, DecisionKind::keep)), QStringLiteral("decision.grid.keep"));
  // `delete` is a C++ keyword, so the member carries an underscore that the wire text leaves out.
  EXPECT_EQ(wire(decisionCounter(DecisionSource::grid, DecisionKind::delete_)), QStringLiteral("decision.grid.delete"));
  EXPECT_EQ(wire(decisionCounter(DecisionSource::swipe, DecisionKind::keep)), QStringLiteral("decision.swipe.keep"));
  EXPECT_EQ(wire(decisionCounter(DecisionSource::swipe, DecisionKind::delete_)),
            QStringLiteral("decision.swipe.delete"));
  for (int i = 0; i <= static_cast<int>(UsageSetting::language); ++i) {
    const auto setting = static_cast<UsageSetting>(i);
    EXPECT_EQ(wire(settingCounter(setting)), QStringLiteral("setting.") + name(setting));
  }
  for (int i = 0; i <= static_cast<int>(UsageTab::other); ++i) {
    const auto tab = static_cast<UsageTab>(i);
    EXPECT_EQ(wire(foundBucket(tab)), QStringLiteral("found.") + name(tab));
    EXPECT_EQ(wire(deletedBucket(tab)), QStringLiteral("deleted.") + name(tab));
    EXPECT_EQ(usageCounterByWire(QStringLiteral("tab.") + name(tab)).has_value(), true);
  }
  // Values of one bucket are merged by its own rule: for the library size the largest stands,
  // while freed bytes add up.
  EXPECT_EQ(rangeCombine(UsageBucket::libraryPhotos), RangeCombine::largest);
  EXPECT_EQ(rangeCombine(UsageBucket::freedSize), RangeCombine::sum);
  EXPECT_EQ(rangeKind(UsageBucket::reviewToCommit), RangeKind::duration);
}

TEST(UsageDateKeys, DayAndIsoWeekKeys) {
  EXPECT_EQ(dayKey(QDateTime(QDate(2026, 3, 5), QTime(23, 59))), QStringLiteral("2026-03-05"));
  struct WeekCase {
    const char* day;
    const char* week;
  };
  // ISO weeks start on Monday and belong to the year that holds their Thursday. So Sunday
  // 2021-01-03 is still in 2020-W53, and Monday 2024-12-30 is already in 2025-W01.
  const WeekCase cases[] = {{"2026-03-05", "2026-W10"}, {"2021-01-03", "2020-W53"}, {"2024-12-30", "2025-W01"},
                            {"2026-01-01", "2026-W01"}, {"2026-09-28", "2026-W40"}, {"2026-10-04", "2026-W40"},
                            {"2026-10-05", "2026-W41"}, {"2027-01-03", "2026-W53"}};
  for (const auto& c : cases) EXPECT_EQ(isoWeek(QLatin1String(c.day)), QLatin1String(c.week)) << c.day;
  EXPECT_EQ(parseDayKey(QStringLiteral("2026-03-05")), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
}

}  // namespace
}  // namespace zandel
