/*
 * Checks the settings on their way from storage to a scan: what loads from an empty, full or
 * partly unusable store, what saving writes and removes, how changed copies are made, and how the
 * two sensitivities become the engine's thresholds. Tests that touch storage create an AppTestEnv
 * first and reach the same preferences through store() and AppSettings::load. The others work on
 * plain values and need no environment.
 */
#include "services/settings/app_settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app_test_env.h"
#include "services/storage/preferences_store.h"

namespace zandel {
namespace {

using testing::AppTestEnv;

// Asks for the store on each call instead of keeping a reference, because each test has an
// environment of its own.
PreferencesStore& store() { return *QCoro::waitFor(PreferencesStore::obtain()); }

// Compares field by field, so a failure names the field at fault. A new setting has to be added
// here, or the round trip below will not notice when it is lost.
void expectSameFields(const AppSettings& a, const AppSettings& b) {
  EXPECT_EQ(a.recentLibraries, b.recentLibraries);
  EXPECT_EQ(a.lastScanRoots, b.lastScanRoots);
  EXPECT_EQ(a.blurSensitivity, b.blurSensitivity);
  EXPECT_EQ(a.duplicateSensitivity, b.duplicateSensitivity);
  EXPECT_EQ(a.includeSubfolders, b.includeSubfolders);
  EXPECT_EQ(a.compareAcrossFolders, b.compareAcrossFolders);
  for (FileType type : kFileTypes) EXPECT_EQ(a.fileTypes.contains(type), b.fileTypes.contains(type));
  EXPECT_EQ(a.splitBurstsTab, b.splitBurstsTab);
  EXPECT_EQ(a.hideEverythingElseTab, b.hideEverythingElseTab);
  EXPECT_EQ(a.showPreviouslyKeptPhotos, b.showPreviouslyKeptPhotos);
  EXPECT_EQ(a.keepCountSmall, b.keepCountSmall);
  EXPECT_EQ(a.keepCountMedium, b.keepCountMedium);
  EXPECT_EQ(a.keepCountLarge, b.keepCountLarge);
  EXPECT_EQ(a.autoEmptyTrashDays, b.autoEmptyTrashDays);
  EXPECT_EQ(a.appearanceMode, b.appearanceMode);
  EXPECT_EQ(a.rawJpgPreference, b.rawJpgPreference);
  EXPECT_EQ(a.language, b.language);
  EXPECT_EQ(a.reviewSortMode, b.reviewSortMode);
  EXPECT_EQ(a.reviewSortAscending, b.reviewSortAscending);
}

TEST(AppSettingsStore, EmptyStoreLoadsTheDefaults) {
  AppTestEnv env;
  expectSameFields(QCoro::waitFor(AppSettings::load()), AppSettings{});
}

TEST(AppSettingsStore, EverySavedFieldLoadsBack) {
  AppTestEnv env;
  // Odd values are stored as they are: a keep count of -4 and a sensitivity of 1.1 have to come
  // back unclamped, and an empty set of file types must not turn into the default.
  const AppSettings changed = AppSettings{}.copyWith({
      .recentLibraries = QStringList{QStringLiteral("/p/a"), QStringLiteral("/p/b")},
      .lastScanRoots = QStringList{QStringLiteral("/p/a")},
      .blurSensitivity = 1.1,
      .duplicateSensitivity = 0.17,
      .includeSubfolders = false,
      .compareAcrossFolders = false,
      .fileTypes = FileTypeSet(),
      .splitBurstsTab = true,
      .hideEverythingElseTab = true,
      .showPreviouslyKeptPhotos = true,
      .keepCountSmall = 0,
      .keepCountMedium = -4,
      .keepCountLarge = 12,
      .autoEmptyTrashDays = 0,
      .appearanceMode = AppearanceMode::dark,
      .rawJpgPreference = RawJpgPreference::keepBoth,
      .language = QStringLiteral("zh-Hans"),
      .reviewSortMode = ReviewSortMode::similarity,
      .reviewSortAscending = true,
  });
  QCoro::waitFor(changed.save());
  // Without the restart, the load could be answered by the very instance that was just saved to.
  AppTestEnv::restartServices();
  expectSameFields(QCoro::waitFor(AppSettings::load()), changed);
}

TEST(AppSettingsStore, UnknownEnumNamesLoadAsDefaults) {
  AppTestEnv env;
  QCoro::waitFor(store().setString(QStringLiteral("appearance_mode"), QStringLiteral("System")));
  QCoro::waitFor(store().setString(QStringLiteral("review_sort_mode"), QStringLiteral("size")));
  // This name is a known one and loads as stored, so an unknown name beside it does not reset the
  // whole group.
  QCoro::waitFor(store().setString(QStringLiteral("raw_jpg_preference"), QStringLiteral("preferJpg")));
  const AppSettings s = QCoro::waitFor(AppSettings::load());
  EXPECT_EQ(s.appearanceMode, AppearanceMode::system);
  EXPECT_EQ(s.reviewSortMode, ReviewSortMode::potentialSpaceSavings);
  EXPECT_EQ(s.rawJpgPreference, RawJpgPreference::preferJpg);
}

TEST(AppSettingsStore, SensitivitiesThatAreNoNumbersLoadAsDefaults) {
  AppTestEnv env;
  // NaN and both infinities are doubles the store accepts, so the load has to weed them out.
  for (const double stored : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    QCoro::waitFor(store().setDouble(QStringLiteral("blur_sensitivity"), stored));
    QCoro::waitFor(store().setDouble(QStringLiteral("duplicate_sensitivity"), stored));
    const AppSettings s = QCoro::waitFor(AppSettings::load());
    EXPECT_EQ(s.blurSensitivity, 0.5) << stored;
    EXPECT_EQ(s.duplicateSensitivity, 0.5) << stored;
    const ScanOptionsDto options = s.toScanOptions();
    // A NaN let through would carry into the thresholds, where every ordered comparison with it is
    // false.
    EXPECT_TRUE(std::isfinite(options.tightVisualThreshold) && std::isfinite(options.blurVarianceThreshold));
  }
}

TEST(AppSettingsStore, SavingWithoutLanguageRemovesTheKey) {
  AppTestEnv env;
  // The key has to exist beforehand: if saving merely skipped a missing language, "de" would come
  // back with the next load.
  QCoro::waitFor(store().setString(QStringLiteral("language"), QStringLiteral("de")));
  QCoro::waitFor(AppSettings{}.save());
  EXPECT_FALSE(store().contains(QStringLiteral("language")));
  EXPECT_EQ(store().getString(QStringLiteral("appearance_mode")), QStringLiteral("system"));
}

TEST(AppSettingsStore, LoadDropsPathsInsideTheAppsPhotoMirrors) {
  AppTestEnv env;
  // Whole path components are compared, so "photos_cache" drops an entry while "photos_cache_old"
  // stays. Backslash paths are recognised as well, as the dropped "mediastore_cache" entry shows.
  QCoro::waitFor(store().setStringList(
      QStringLiteral("recent_libraries"),
      {QStringLiteral("/home/a/.local/share/Zandel/photos_cache/library"), QStringLiteral("/home/a/photos_cache_old"),
       QStringLiteral("C:\\Users\\a\\mediastore_cache\\media"), QStringLiteral("/home/a/Pictures")}));
  EXPECT_EQ(QCoro::waitFor(AppSettings::load()).recentLibraries,
            (QStringList{QStringLiteral("/home/a/photos_cache_old"), QStringLiteral("/home/a/Pictures")}));
}

TEST(AppSettings, CopyWithLanguageKeepsClearsOrSets) {
  const AppSettings german = AppSettings{}.copyWith({.language = QStringLiteral("de")});
  EXPECT_EQ(german.copyWith({.blurSensitivity = 0.2}).language, QStringLiteral("de"));
  // An empty optional given here is a value to set and clears the language, whereas leaving the
  // field out, as on the line before, keeps it.
  EXPECT_EQ(german.copyWith({.language = std::optional<QString>()}).language, std::nullopt);
  EXPECT_EQ(german.copyWith({.language = QStringLiteral("ja")}).language, QStringLiteral("ja"));
}

TEST(AppSettings, WithRecentLibraryKeepsEightMostRecentFirst) {
  QStringList eight;
  for (int i = 1; i <= 8; ++i) eight << QStringLiteral("/p/%1").arg(i);
  const AppSettings s = AppSettings{}.copyWith({.recentLibraries = eight});

  // A ninth entry goes to the front and pushes out the oldest, "/p/8".
  EXPECT_EQ(s.withRecentLibrary(QStringLiteral("/new")).recentLibraries,
            QStringList{QStringLiteral("/new")} + eight.mid(0, 7));
  // A library already in the list moves to the front without a second entry: 3, 1, 2, then 4 to 8
  // as before.
  QStringList moved{QStringLiteral("/p/3"), QStringLiteral("/p/1"), QStringLiteral("/p/2")};
  moved += eight.mid(3);
  EXPECT_EQ(s.withRecentLibrary(QStringLiteral("/p/3")).recentLibraries, moved);
  // Paths are compared with their case, so "/P/1" and "/p/1" are two libraries.
  EXPECT_EQ(s.withRecentLibrary(QStringLiteral("/P/1")).recentLibraries.mid(0, 2),
            (QStringList{QStringLiteral("/P/1"), QStringLiteral("/p/1")}));
  // A path inside a photo mirror is not added and leaves the list as it was, in line with what
  // loading drops.
  EXPECT_EQ(s.withRecentLibrary(QStringLiteral("/x/photos_cache/library")).recentLibraries, eight);
}

TEST(AppSettings, PresetsMatchWithinThreeHundredths) {
  struct Case {
    double value;
    std::optional<QString> preset;
    double snapped;
  };
  // The edges follow from the arithmetic of doubles: 0.5 - 0.47 comes out slightly above 0.03 and
  // finds no preset, while 0.83 - 0.8 comes out slightly below and matches "high".
  const Case cases[] = {
      {0.5, QStringLiteral("balanced"), 0.5},
      {0.2, QStringLiteral("low"), 0.2},
      {0.17, QStringLiteral("low"), 0.2},
      {0.23, QStringLiteral("low"), 0.2},
      {0.47, std::nullopt, 0.47},
      {0.53, std::nullopt, 0.53},
      {0.77, std::nullopt, 0.77},
      {0.83, QStringLiteral("high"), 0.8},
      {0.65, std::nullopt, 0.65},
      {0.52, QStringLiteral("balanced"), 0.5},
      {0.6, std::nullopt, 0.6},
      {0.8, QStringLiteral("high"), 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(AppSettings::matchingPreset(c.value), c.preset);
    // A match gives the preset's own value, so 0.17 becomes 0.2; without a match the value comes
    // back untouched, as 0.47 does.
    EXPECT_EQ(AppSettings::snapToPreset(c.value), c.snapped);
  }
  EXPECT_EQ(AppSettings::matchingPreset(std::nan("")), std::nullopt);
}

// The engine compares against these exact doubles, so they must match to the last bit.
TEST(AppSettings, ThresholdsFollowTheKnotsExactly) {
  struct Case {
    double blurX, dupX;
    double blur, tight, loose, moderate, near;
  };
  // As duplicate sensitivity rises, the tight and loose thresholds go up while the moderate and
  // near ones go down, from 0.15 to 0.65 for loose and from 0.98 to 0.70 for near.
  const Case cases[] = {
      {0.5, 0.5, 75, 0.15, 0.38, 0.8200000000000001, 0.9},
      {0.1, 0.1, 31.5, 0.069, 0.22599999999999998, 0.903, 0.952},
      {0.9, 0.9, 141, 0.271, 0.554, 0.667, 0.788},
      {0.0, 0.0, 15, 0.03, 0.15, 0.95, 0.98},
      {1.0, 1.0, 180, 0.35, 0.65, 0.55, 0.70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dupX);
    const AppSettings s = AppSettings{}.copyWith({.blurSensitivity = c.blurX, .duplicateSensitivity = c.dupX});
    EXPECT_DOUBLE_EQ(s.blurVarianceThreshold(), c.blur);
    EXPECT_DOUBLE_EQ(s.tightVisualThreshold(), c.tight);
    EXPECT_DOUBLE_EQ(s.looseVisualThreshold(), c.loose);
    EXPECT_DOUBLE_EQ(s.moderateVisualThreshold(), c.moderate);
    EXPECT_DOUBLE_EQ(s.nearDuplicateVisualThreshold(), c.near);
  }
  const AppSettings defaults;
  // EXPECT_DOUBLE_EQ above lets values differ by up to four units in the last place, so plain
  // equality pins the exact doubles here.
  EXPECT_EQ(defaults.blurVarianceThreshold(), 75.0);
  EXPECT_EQ(defaults.tightVisualThreshold(), 0.15);
  EXPECT_EQ(defaults.looseVisualThreshold(), 0.38);
  EXPECT_EQ(defaults.moderateVisualThreshold(), 0.8200000000000001);
  EXPECT_EQ(defaults.nearDuplicateVisualThreshold(), 0.9);
  EXPECT_EQ(AppSettings{}.copyWith({.duplicateSensitivity = 0.1}).looseVisualThreshold(), 0.22599999999999998);
  // Beyond 1 the last stretch simply continues: from 141 at 0.9 to 180 at 1.0 is 39 per tenth,
  // which puts 1.1 at 219, give or take the rounding shown.
  EXPECT_EQ(AppSettings{}.copyWith({.blurSensitivity = 1.1}).blurVarianceThreshold(), 219.00000000000006);
}

TEST(AppSettings, ScanOptionsCarryTheDerivedThresholdsAndSwitches) {
  const ScanOptionsDto o = AppSettings{}.toScanOptions();
  EXPECT_EQ(o.blurVarianceThreshold, 75.0);
  EXPECT_EQ(o.tightVisualThreshold, 0.15);
  EXPECT_EQ(o.looseVisualThreshold, 0.38);
  EXPECT_EQ(o.moderateVisualThreshold, 0.8200000000000001);
  EXPECT_EQ(o.nearDuplicateVisualThreshold, 0.9);
  EXPECT_TRUE(o.includeSubfolders && o.compareAcrossFolders);
  EXPECT_TRUE(o.fileTypes.containsAll());
  EXPECT_EQ(o.keepCountSmall, 1);
  EXPECT_EQ(o.keepCountMedium, 2);
  EXPECT_EQ(o.keepCountLarge, 3);
  EXPECT_FALSE(o.showPreviouslyKeptPhotos);
  EXPECT_EQ(o.rawJpgPreference, RawJpgPreferenceDto::preferRaw);
  // This flag comes from the argument of toScanOptions, false when left out, and not from a stored
  // setting.
  EXPECT_FALSE(o.forceHydrateCloudFiles);

  // Pairs each preference with its counterpart on the wire; a new preference needs a row here to
  // be covered.
  const std::pair<RawJpgPreference, RawJpgPreferenceDto> prefs[] = {
      {RawJpgPreference::preferRaw, RawJpgPreferenceDto::preferRaw},
      {RawJpgPreference::preferJpg, RawJpgPreferenceDto::preferJpg},
      {RawJpgPreference::noPreference, RawJpgPreferenceDto::noPreference},
      {RawJpgPreference::keepBoth, RawJpgPreferenceDto::keepBoth},
  };
  for (const auto& [pref, dto] : prefs) {
    EXPECT_EQ(AppSettings{}.copyWith({.rawJpgPreference = pref}).toScanOptions(true).rawJpgPreference, dto);
  }
  // Moves several fields away from their defaults at once, since a field that was never copied
  // would still pass the checks on default settings above.
  const ScanOptionsDto changed = AppSettings{}
                                     .copyWith({.fileTypes = FileTypeSet::all().with(FileType::heic, false),
                                                .showPreviouslyKeptPhotos = true,
                                                .keepCountLarge = 7})
                                     .toScanOptions(true);
  EXPECT_FALSE(changed.fileTypes.contains(FileType::heic));
  EXPECT_EQ(changed.keepCountLarge, 7);
  EXPECT_TRUE(changed.showPreviouslyKeptPhotos);
  EXPECT_TRUE(changed.forceHydrateCloudFiles);
}

}  // namespace
}  // namespace zandel
