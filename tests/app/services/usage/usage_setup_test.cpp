/*
 * Checks what the application feeds into its usage counters: whether counting starts off in a
 * region, how locale, file kind and changed settings are classified, and what a finished scan
 * adds. The classification tests call plain functions with tables of input. The scan tests start
 * Usage over a preferences store, record a hand-made summary and read the day's values back from
 * the recorder's state. Usage, the set-up's own state and the clock are shared by the process, so
 * they have to be reset after a test that touches them.
 */
#include "services/usage/usage_setup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app_test_env.h"
#include "app/fake_platform.h"
#include "services/core/clock.h"
#include "services/storage/preferences_store.h"
#include "services/usage/usage_prefs_store.h"
#include "usage_counters/src/day_keys.h"
#include "usage_counters/src/usage.h"
#include "usage_counters/src/usage_recorder.h"

namespace zandel {
namespace {

using namespace std::chrono_literals;
using testing::AppTestEnv;
using testing::FakePlatform;

// One row of the region table: the preferred language tags, the locale name, the offset from UTC
// in seconds and the time zone's name go in, and off tells whether counting must start switched
// off.
struct RegionCase {
  const char* name;
  QStringList preferred;
  const char* localeName;
  int offsetSeconds;
  const char* zone;
  bool off;
};

// GoogleTest finds this by the argument's type and prints the row's name in a failure instead of a
// dump of its bytes.
void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class UsageRegionDefault : public ::testing::TestWithParam<RegionCase> {};

// The decision takes two steps: the tags and the locale name are first reduced to a list of
// regions, which is then judged together with the offset and the zone name.
TEST_P(UsageRegionDefault, DecidesWhetherCountingStartsOff) {
  const RegionCase& c = GetParam();
  const auto regions = usageRegionList(c.preferred, QString::fromLatin1(c.localeName));
  EXPECT_EQ(usageStartsOffHere(c.offsetSeconds, regions, QString::fromLatin1(c.zone)), c.off);
}

// One listed region is enough to start off: de-DE does it although en-US and a Pacific zone are
// there too. So does having no country at all, as with en or es-419. The zone counts on its own,
// but offset and name must both fit: FLE Daylight Time matches at +3:00 and not at +3:30, and at
// +1:00 a padded CET matches while cet does not, so spaces are trimmed but case matters. In
// zh-Hans-CN the script part is passed over to reach the region.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageRegionDefault,
    ::testing::Values(RegionCase{"germanListed", {"de-DE", "en-US"}, "en-US", -8 * 3600, "Pacific Standard Time", true},
                      RegionCase{"usWest", {"en-US"}, "en-US", -8 * 3600, "Pacific Standard Time", false},
                      RegionCase{"noCountry", {"en"}, "en", 0, "UTC", true},
                      RegionCase{"southAfrica", {"en-ZA"}, "en-ZA", 2 * 3600, "South Africa Standard Time", false},
                      RegionCase{"usInLondonZone", {"en-US"}, "en-US", 0, "GMT Standard Time", true},
                      RegionCase{"usAtPlusThreeInEurope", {"en-US"}, "", 3 * 3600, "FLE Daylight Time", true},
                      RegionCase{"usAtPlusThreeAndAHalf", {"en-US"}, "", 3 * 3600 + 1800, "FLE Daylight Time", false},
                      RegionCase{"zoneNameTrimmed", {"en-US"}, "", 3600, "  CET ", true},
                      RegionCase{"zoneNameExact", {"en-US"}, "", 3600, "cet", false},
                      RegionCase{"regionFromLocaleNameOnly", {}, "fr_FR.UTF-8", -5 * 3600, "EST", true},
                      RegionCase{"withdrawnCodeForGermany", {"de-DD"}, "", -5 * 3600, "EST", true},
                      RegionCase{"withdrawnCodeForFrance", {"fr-FX"}, "", -5 * 3600, "EST", true},
                      RegionCase{"scriptBeforeRegion", {"zh-Hans-CN"}, "zh_CN", 8 * 3600, "China Standard Time", false},
                      RegionCase{"numericRegionOnly", {"es-419"}, "", -5 * 3600, "EST", true},
                      RegionCase{"ukCode", {"en-UK"}, "", -5 * 3600, "EST", true},
                      RegionCase{"lowerCaseRegion", {"en-gb"}, "", -5 * 3600, "EST", true},
                      RegionCase{"japan", {"ja-JP"}, "ja_JP.UTF-8", 9 * 3600, "JST", false}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

// Only a part of exactly two letters counts: Latn in en-Latn-GB is passed over, and USA is too
// long, so en_USA has no region. An encoding or modifier after the region is cut off. The case is
// kept, as de_de gives de, so a caller that compares regions must fold it.
TEST(UsageRegionOfLocaleName, TakesTwoLettersAfterASeparator) {
  const std::pair<const char*, std::optional<QString>> cases[] = {{"en_US.UTF-8", QStringLiteral("US")},
                                                                  {"de-DE", QStringLiteral("DE")},
                                                                  {"en-Latn-GB", QStringLiteral("GB")},
                                                                  {"en", std::nullopt},
                                                                  {"sr_RS@latin", QStringLiteral("RS")},
                                                                  {"C", std::nullopt},
                                                                  {"en_USA", std::nullopt},
                                                                  {"de_de", QStringLiteral("de")}};
  for (const auto& [name, region] : cases) EXPECT_EQ(regionOfLocaleName(QString::fromLatin1(name)), region) << name;
}

// A chosen language wins over the system's locale. Without one, the system's tag is shortened to a
// form that is known: zh-Hans-CN loses its region but keeps its script, pt-BR stays whole, and
// pt_PT becomes pt. A language that is not known, such as sv, and the C locale both end at en.
TEST(UsageLocaleTag, PrefersTheChosenLanguageThenTheSystemsCandidates) {
  EXPECT_EQ(usageLocaleTag(QStringLiteral("ru"), QStringLiteral("de-DE")), QStringLiteral("ru"));
  EXPECT_EQ(usageLocaleTag(std::nullopt, QStringLiteral("zh-Hans-CN")), QStringLiteral("zh-Hans"));
  EXPECT_EQ(usageLocaleTag(std::nullopt, QStringLiteral("pt-BR")), QStringLiteral("pt-BR"));
  EXPECT_EQ(usageLocaleTag(std::nullopt, QStringLiteral("pt_PT")), QStringLiteral("pt"));
  EXPECT_EQ(usageLocaleTag(std::nullopt, QStringLiteral("de-DE")), QStringLiteral("de"));
  EXPECT_EQ(usageLocaleTag(std::nullopt, QStringLiteral("sv-SE")), QStringLiteral("en"));
  EXPECT_EQ(usageLocaleTag(std::nullopt, QStringLiteral("C")), QStringLiteral("en"));
}

// Case is ignored, and known extensions outside the counted kinds, such as tif and webp, fall
// under other. A dot in a folder's name is no extension, with either kind of slash, and neither is
// the leading dot of a file named .png.
TEST(UsageFileKind, ClassifiesByExtension) {
  const std::pair<const char*, FileKind> cases[] = {{"C:/Photos/IMG.HEIF", FileKind::heic},
                                                    {"a.JPG", FileKind::jpeg},
                                                    {"b.cr3", FileKind::raw},
                                                    {"c.MP4", FileKind::video},
                                                    {"d.tif", FileKind::other},
                                                    {"x.heic", FileKind::heic},
                                                    {"x.jpeg", FileKind::jpeg},
                                                    {"x.png", FileKind::png},
                                                    {"x.nef", FileKind::raw},
                                                    {"x.3gp", FileKind::video},
                                                    {"C:\\a.b\\noext", FileKind::other},
                                                    {"/a.jpg/.png", FileKind::other},
                                                    {"x.webp", FileKind::other}};
  for (const auto& [path, kind] : cases) EXPECT_EQ(usageFileKind(QString::fromLatin1(path)), kind) << path;
}

// The result follows a fixed order of the settings, not the order in which they were changed:
// below, enableRaw comes before keepCountLarge although it is set after it.
TEST(UsageChangedSettings, ListsChangedCountedSettingsInOrder) {
  const AppSettings before;
  AppSettings after = before;
  after.appearanceMode = AppearanceMode::dark;
  after.language = QStringLiteral("de");
  after.recentLibraries = {QStringLiteral("C:/Photos")};  // never listed
  // This setting differs as well but is missing from the expected list, so a changed field is not
  // counted merely for being changed.
  after.reviewSortAscending = !before.reviewSortAscending;
  EXPECT_EQ(changedSettings(before, after),
            (QList<UsageSetting>{UsageSetting::appearanceMode, UsageSetting::language}));
  EXPECT_TRUE(changedSettings(before, before).isEmpty());

  AppSettings other = before;
  other.blurSensitivity = 0.75;
  other.keepCountLarge = 5;
  // The set of file types is not reported as a whole; switching raw off shows up as enableRaw.
  other.fileTypes = other.fileTypes.with(FileType::raw, false);
  other.rawJpgPreference = RawJpgPreference::keepBoth;
  EXPECT_EQ(changedSettings(before, other),
            (QList<UsageSetting>{UsageSetting::blurSensitivity, UsageSetting::enableRaw, UsageSetting::keepCountLarge,
                                 UsageSetting::rawJpgPreference}));

  AppSettings notANumber = before;
  // NaN is unequal to itself, so this setting is reported as changed even when the same object is
  // passed on both sides. That pins a plain comparison of the values.
  notANumber.duplicateSensitivity = std::nan("");
  EXPECT_EQ(changedSettings(notANumber, notANumber), QList<UsageSetting>{UsageSetting::duplicateSensitivity});
}

// Every call hands out a new id. A test that needs one photo in two lists must therefore build it
// once and copy it; two calls with the same path would make two photos.
PhotoDto photo(const char* path, qint64 size, bool keeper = false) {
  static qint64 nextId = 0;  // the engine's ids are unique
  PhotoDto p;
  p.id = ++nextId;
  p.path = path;
  p.sizeBytes = size;
  p.suggestedKeep = keeper;
  return p;
}

// The kind and the burst flag are separate: a burst is a group of kind similar with the flag set,
// which lets the recorder count it either way.
GroupDto group(const char* kind, bool burst, std::vector<PhotoDto> photos) {
  GroupDto g;
  g.kind = kind;
  g.isBurst = burst;
  g.photos = makeWireList(std::move(photos));
  return g;
}

// Usage counting on, over the preferences store of a fresh support folder,
// with the application's clock.
class UsageSetupScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads now at each call, so a test moves time just by assigning to that member.
    Clock::setForTesting([this] { return now; });
    startUsage();
  }
  // May be called again within a test: it drops the running recorder and starts a new one, which
  // reads its state from the preferences store. It leaves the set-up's own state alone, so a
  // launch time noted earlier survives.
  void startUsage() {
    Usage::resetForTesting();
    UsageConfig config;
    config.store = std::make_shared<UsagePrefsStore>();
    // Makes the tests independent of the region of the machine they run on.
    config.defaultOn = true;
    config.version = QStringLiteral("1.1.0");
    // Built from the same now as the application's clock, so that the recorder files its counts
    // under the day that bucket() looks up.
    config.clock = [this] {
      return QDateTime::fromMSecsSinceEpoch(
          std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    };
    QCoro::waitFor(Usage::start(config));
  }
  // Both the recorder's clock and the application's clock reach the fixture through this, so
  // neither may outlive it.
  void TearDown() override {
    Usage::resetForTesting();
    resetUsageSetupForTesting();
    Clock::setForTesting({});
  }
  // The environment switch is on and no service is set, so a queued record stays.
  void startWithEnvironmentSwitchOn() {
    PreferencesStore* prefs = QCoro::waitFor(PreferencesStore::obtain());
    // The fetch day is the day of now, so the stored switch is as fresh as it can be.
    QCoro::waitFor(prefs->setString(QStringLiteral("usage_counts_v1"),
                                    QStringLiteral(R"({"envSwitch":true,"switchFetchedDay":"2026-10-08"})")));
    // SetUp has already started a recorder that knows nothing of the switch; only a new start
    // reads the text just written.
    startUsage();
  }
  // Gives nothing both when the day has no entry and when the bucket was not recorded that day, so
  // a test can tell not recorded from a recorded zero.
  std::optional<qint64> bucket(UsageBucket b) const {
    const QString today = dayKey(QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count()));
    const auto& days = Usage::recorder()->state().days;
    const auto it = days.find(today);
    return it == days.end() ? std::nullopt : usageValue(it->second.b, wire(b));
  }
  // Lists twelve photos, while totalPhotos says 20, so a count taken from the lists instead of the
  // total would show. Between them the photos cover jpeg, heic, raw, png, video and other, which
  // the environment record relies on. The sizes are chosen so that a sum shows which photos went
  // into it.
  ScanSummaryDto burstSummary() const {
    ScanSummaryDto summary;
    summary.totalPhotos = 20;
    summary.groups = makeWireList<GroupDto>(
        {group("similar", false, {photo("a.jpg", 100, true), photo("b.jpg", 200), photo("c.heic", 300)}),
         group("similar", true, {photo("d.cr3", 400, true), photo("e.cr3", 500), photo("f.cr3", 600)}),
         group("exact_duplicate", false, {photo("g.png", 10, true), photo("h.png", 10)})});
    summary.screenshots = makeWireList<PhotoDto>({photo("s.png", 1000)});
    summary.unusable = makeWireList<PhotoDto>({photo("u.jpg", 2000), photo("v.mov", 3000)});
    summary.ungrouped = makeWireList<PhotoDto>({photo("w.tif", 5)});
    return summary;
  }

  AppTestEnv env;
  Clock::TimePoint now =
      std::chrono::system_clock::time_point(std::chrono::milliseconds(1791460800000));  // 2026-10-08 12:00 UTC
};

// The burst group has three photos, keeper included, and so has the other similar group; the split
// keeps them apart as 3 and 3.
TEST_F(UsageSetupScan, BurstsCountOnTheirOwnOnlyWhenSplit) {
  QCoro::waitFor(recordScanCompleted(burstSummary(), 2min, /*splitBurstsTab=*/true));
  EXPECT_EQ(bucket(UsageBucket::foundSimilar), 3);
  EXPECT_EQ(bucket(UsageBucket::foundBursts), 3);
}

// The two groups add up to 3 + 3 = 6, and the burst bucket is left out altogether instead of being
// written as 0.
TEST_F(UsageSetupScan, NotSplitTheBurstsAreSimilarPhotos) {
  QCoro::waitFor(recordScanCompleted(burstSummary(), 2min, /*splitBurstsTab=*/false));
  EXPECT_EQ(bucket(UsageBucket::foundSimilar), 6);
  EXPECT_EQ(bucket(UsageBucket::foundBursts), std::nullopt);
}

TEST_F(UsageSetupScan, RecordsTheScansCountsAndSizes) {
  QCoro::waitFor(recordScanCompleted(burstSummary(), 2min, true));
  // The fixture's store starts empty and now does not move here, so the first day is the only one.
  const auto& day = Usage::recorder()->state().days.begin()->second;
  EXPECT_EQ(usageValue(day.c, QStringLiteral("scanCompleted")), 1);
  EXPECT_EQ(bucket(UsageBucket::libraryPhotos), 20);
  EXPECT_EQ(bucket(UsageBucket::scanDuration), 120000);
  // Counts of found photos include the keeper: the pair of exact duplicates gives 2, though only
  // one of them can be reclaimed.
  EXPECT_EQ(bucket(UsageBucket::foundExact), 2);
  EXPECT_EQ(bucket(UsageBucket::foundScreenshots), 1);
  EXPECT_EQ(bucket(UsageBucket::foundQuality), 2);
  EXPECT_EQ(bucket(UsageBucket::foundOther), 1);
  // Non-keepers of groups, every screenshot and unusable photo; not the ungrouped.
  EXPECT_EQ(bucket(UsageBucket::reclaimableSize), 200 + 300 + 500 + 600 + 10 + 1000 + 2000 + 3000);
}

// The fault: a screenshot grouped with its copies is listed with the
// screenshots too, and its bytes were counted twice.
TEST_F(UsageSetupScan, AScreenshotInAGroupCountsOnceInTheReclaimableSize) {
  ScanSummaryDto summary;
  PhotoDto keeper = photo("shot.png", 400, true);
  // The keeper is made once and copied into both lists below, so the same photo, with the same id,
  // appears in the group and among the screenshots.
  PhotoDto copy = photo("shot.jpg", 300);
  keeper.isScreenshot = copy.isScreenshot = true;
  summary.groups = makeWireList<GroupDto>({group("similar", false, {keeper, copy})});
  summary.screenshots = makeWireList<PhotoDto>({keeper, copy});
  QCoro::waitFor(recordScanCompleted(summary, 2min, false));
  EXPECT_EQ(bucket(UsageBucket::foundScreenshots), 2);
  // The copy is reclaimable as a non-keeper and again as a screenshot, but adds its 300 only once;
  // counting it twice would give 1000. The keeper adds its 400 because it is listed as a
  // screenshot, even though its group keeps it.
  EXPECT_EQ(bucket(UsageBucket::reclaimableSize), 300 + 400);
}

TEST_F(UsageSetupScan, TheFirstScanRecordsTheTimeFromLaunchToItsStart) {
  // Clears what an earlier start may have noted, so that the call below takes the current now as
  // the launch.
  resetUsageSetupForTesting();
  const auto launched = now;
  QCoro::waitFor(startUsageCounts(false));
  // startUsageCounts installed a recorder with this machine's default; count
  // with one that is on.
  startUsage();
  now = launched + 5min;
  QCoro::waitFor(recordScanCompleted(burstSummary(), 2min, false));
  // The scan is recorded when it ends. Five minutes after launch less its two minutes of running
  // leaves a start at three minutes, or 180,000 ms.
  EXPECT_EQ(bucket(UsageBucket::launchToFirstScan), 180000);
  now = launched + 60min;
  QCoro::waitFor(recordScanCompleted(burstSummary(), 1min, false));
  // The second scan started 59 minutes after launch, yet the value stands: only the first scan
  // after a launch is measured.
  EXPECT_EQ(bucket(UsageBucket::launchToFirstScan), 180000);
}

TEST_F(UsageSetupScan, HandsTheEnvironmentFactsOnWhenMemoryIsKnown) {
  FakePlatform platform;
  // The memory is 8.5 GiB given in KiB, which lands in the tier 8-16.
  platform.device = [] { return DeviceFacts{QStringLiteral("PC"), {}, (8 * 1024 + 512) * 1024, 8}; };
  startWithEnvironmentSwitchOn();
  QCoro::waitFor(recordScanCompleted(burstSummary(), 10s, false));
  const auto& pending = Usage::recorder()->state().pendingEnv;
  ASSERT_TRUE(pending);
  // 8 October 2026 falls in ISO week 41. Twenty photos in ten seconds are two a second, hence a
  // scan rate below 10. Every format reads some because the summary holds at least one photo of
  // each kind.
  EXPECT_EQ(pending->toJson(),
            R"({"schema":1,"week":"2026-W41","platform":"windows","version":"1.1.0","deviceClass":"desktop",)"
            R"("memoryTier":"8-16","scanRate":"<10","formats":{"heic":"some","jpeg":"some","png":"some",)"
            R"("raw":"some","video":"some","other":"some"}})");
}

// A memory size of 0 stands for unknown. The switch is on and the scan is the same as in the test
// above, so the missing memory alone holds the record back.
TEST_F(UsageSetupScan, NoEnvironmentRecordWithoutMemory) {
  FakePlatform platform;
  platform.device = [] { return DeviceFacts{QStringLiteral("PC"), {}, 0, 8}; };
  startWithEnvironmentSwitchOn();
  QCoro::waitFor(recordScanCompleted(burstSummary(), 10s, false));
  EXPECT_FALSE(Usage::recorder()->state().pendingEnv);
}

TEST(UsageSetupStart, StoresTheStateUnderItsKeyAndCountsAnUncleanStart) {
  AppTestEnv env;
  QCoro::waitFor(startUsageCounts(true));
  ASSERT_NE(Usage::recorder(), nullptr);
  // The recorder need not have written its state yet; the flush makes sure the store holds it
  // before the text is read.
  QCoro::waitFor(Usage::recorder()->flush());
  PreferencesStore* prefs = QCoro::waitFor(PreferencesStore::obtain());
  const auto text = prefs->getString(QStringLiteral("usage_counts_v1"));
  ASSERT_TRUE(text);
  // The start used this machine's real region and zone, so the expected answer is worked out from
  // the same facts and the test holds wherever it runs.
  const auto facts = UsageRegionFacts::current();
  const bool on = !usageStartsOffHere(facts.offsetSeconds, usageRegionList(facts.preferredLocaleTags, facts.localeName),
                                      facts.zoneName);
  EXPECT_EQ(Usage::enabled(), on);
  // The state is stored even when counting is off, but then neither counter may appear in it. The
  // true passed to startUsageCounts is what reports the unclean end of the session before.
  EXPECT_EQ(text->contains(QStringLiteral(R"("previousSessionUnclean":1)")), on);
  EXPECT_EQ(text->contains(QStringLiteral(R"("launch":1)")), on);
  Usage::resetForTesting();
  resetUsageSetupForTesting();
}

}  // namespace
}  // namespace zandel
