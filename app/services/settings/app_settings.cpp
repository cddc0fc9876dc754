/*
 * Moves the settings between the preferences store and memory, and derives from them the options
 * an engine scan takes. Loading gives a missing entry or an unknown name its default, so an empty
 * store still yields a complete record; saving writes the same keys back one at a time. copyWith
 * and withRecentLibrary leave the record in hand alone and return a copy, which lasts only once
 * the caller saves it. The two sensitivities are kept as plain numbers, and the five thresholds
 * are computed from them on each request.
 */
#include "services/settings/app_settings.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

#include "services/storage/preferences_store.h"
#include "wire/blur_threshold.h"

namespace zandel {
namespace {

// This array and the next two are indexed by the enum's numeric value, so the names must stay in
// the enum's declaration order. They are also the stored form: after a rename, a value saved under
// the old name loads as the default.
constexpr std::array kAppearanceNames{"light", "dark", "system"};
constexpr std::array kRawJpgNames{"preferRaw", "preferJpg", "noPreference", "keepBoth"};
constexpr std::array kSortNames{"date", "potentialSpaceSavings", "groupSize", "similarity"};
// The stored switch of each file type, in the order of kFileTypes.
constexpr std::array kFileTypeKeys{"enable_jpeg", "enable_png", "enable_heic", "enable_tiff",
                                   "enable_webp", "enable_bmp", "enable_raw"};
// Stops the build when a file type is added without a key. It compares the counts only, so the
// order has to be kept by hand.
static_assert(kFileTypeKeys.size() == kFileTypes.size());

QString fileTypeKey(FileType type) { return QLatin1String(kFileTypeKeys[static_cast<size_t>(type)]); }

// The reverse of enumName: the position of the stored name is cast to the enum, so "groupSize", at
// index 2 of kSortNames, gives ReviewSortMode::groupSize. The match is exact and case-sensitive;
// an absent or unknown name gives the fallback.
template <typename Enum, size_t N>
Enum parseEnum(const std::optional<QString>& stored, const std::array<const char*, N>& names, Enum fallback) {
  if (!stored) return fallback;
  for (size_t i = 0; i < N; ++i) {
    if (*stored == QLatin1String(names[i])) return static_cast<Enum>(i);
  }
  return fallback;
}

// Piecewise-linear through knots at 0, 0.2, 0.8 and 1.0, without clamping;
// the order of operations is fixed so results match to the last bit.
double piecewise(double x, const std::array<double, 4>& y) {
  double xa, xb, ya, yb;
  // The end segments also serve values below 0 and above 1, which continue along the same slope.
  // Neighbouring segments share a knot, so the result does not jump at 0.2 or 0.8.
  if (x <= 0.2) {
    xa = 0.0, xb = 0.2, ya = y[0], yb = y[1];
  } else if (x >= 0.8) {
    xa = 0.8, xb = 1.0, ya = y[2], yb = y[3];
  } else {
    xa = 0.2, xb = 0.8, ya = y[1], yb = y[2];
  }
  const double dx = xb - xa;
  const double dy = yb - ya;
  // With x = 0.5 and the knots 0.03, 0.108, 0.192 and 0.35, the middle segment gives 0.108 + 0.3 /
  // 0.6 * 0.084 = 0.15.
  return ya + (x - xa) / dx * dy;
}

// The presets lie 0.3 apart, so a value is near one of them at most and the order they are tried
// in does not matter. A NaN is near none.
bool isNear(double value, double preset) { return std::fabs(value - preset) <= 0.03; }

QStringList withoutCachePaths(const QStringList& paths) {
  QStringList kept;
  for (const QString& path : paths) {
    if (!AppSettings::isAppCachePath(path)) kept << path;
  }
  return kept;
}

// For `language`, T is itself an optional: an engaged change holding nullopt passes the test and
// clears the field, while an unset change leaves it.
template <typename T>
void apply(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}

}  // namespace

QString enumName(AppearanceMode value) { return QLatin1String(kAppearanceNames[static_cast<size_t>(value)]); }
QString enumName(RawJpgPreference value) { return QLatin1String(kRawJpgNames[static_cast<size_t>(value)]); }
QString enumName(ReviewSortMode value) { return QLatin1String(kSortNames[static_cast<size_t>(value)]); }
// The prefixed text is not the stored form; parseEnum would not recognise it.
QString enumText(AppearanceMode value) { return QStringLiteral("AppearanceMode.") + enumName(value); }
QString enumText(RawJpgPreference value) { return QStringLiteral("RawJpgPreference.") + enumName(value); }
QString enumText(ReviewSortMode value) { return QStringLiteral("ReviewSortMode.") + enumName(value); }

// Suspends only to obtain the store. The reads after that run without a break, so no other
// coroutine on this thread can change the store between two fields.
QCoro::Task<AppSettings> AppSettings::load() {
  PreferencesStore* store = co_await PreferencesStore::obtain();
  AppSettings s;
  s.recentLibraries =
      withoutCachePaths(store->getStringList(QStringLiteral("recent_libraries")).value_or(QStringList()));
  s.lastScanRoots = withoutCachePaths(store->getStringList(QStringLiteral("last_scan_roots")).value_or(QStringList()));
  // A stored "nan" or infinity reads as a double; it would reach the engine as every threshold.
  const auto sensitivity = [store](const char* key) {
    const double value = store->getDouble(QLatin1String(key)).value_or(0.5);
    return std::isfinite(value) ? value : 0.5;
  };
  s.blurSensitivity = sensitivity("blur_sensitivity");
  s.duplicateSensitivity = sensitivity("duplicate_sensitivity");
  const auto flag = [store](const char* key, bool fallback) {
    return store->getBool(QLatin1String(key)).value_or(fallback);
  };
  s.includeSubfolders = flag("include_subfolders", true);
  s.compareAcrossFolders = flag("compare_across_folders", true);
  for (FileType type : kFileTypes) {
    // A type without a stored switch counts as on.
    s.fileTypes = s.fileTypes.with(type, store->getBool(fileTypeKey(type)).value_or(true));
  }
  s.splitBurstsTab = flag("split_bursts_tab", false);
  s.hideEverythingElseTab = flag("hide_everything_else_tab", false);
  s.showPreviouslyKeptPhotos = flag("show_previously_kept_photos", false);
  s.keepCountSmall = store->getInt(QStringLiteral("keep_count_small")).value_or(1);
  s.keepCountMedium = store->getInt(QStringLiteral("keep_count_medium")).value_or(2);
  s.keepCountLarge = store->getInt(QStringLiteral("keep_count_large")).value_or(3);
  s.autoEmptyTrashDays = store->getInt(QStringLiteral("auto_empty_trash_days")).value_or(30);
  s.appearanceMode =
      parseEnum(store->getString(QStringLiteral("appearance_mode")), kAppearanceNames, AppearanceMode::system);
  s.rawJpgPreference =
      parseEnum(store->getString(QStringLiteral("raw_jpg_preference")), kRawJpgNames, RawJpgPreference::preferRaw);
  s.language = store->getString(QStringLiteral("language"));
  s.reviewSortMode = parseEnum(store->getString(QStringLiteral("review_sort_mode")), kSortNames,
                               ReviewSortMode::potentialSpaceSavings);
  s.reviewSortAscending = flag("review_sort_ascending", false);
  co_return s;
}

// Each write is awaited before the next one starts. If one throws, the earlier ones stay and the
// later fields keep their old stored values.
QCoro::Task<> AppSettings::save() const {
  // A copy: the caller's record may go away while the writes are awaited.
  const AppSettings s = *this;
  PreferencesStore* store = co_await PreferencesStore::obtain();
  co_await store->setStringList(QStringLiteral("recent_libraries"), s.recentLibraries);
  co_await store->setStringList(QStringLiteral("last_scan_roots"), s.lastScanRoots);
  co_await store->setDouble(QStringLiteral("blur_sensitivity"), s.blurSensitivity);
  co_await store->setDouble(QStringLiteral("duplicate_sensitivity"), s.duplicateSensitivity);
  co_await store->setBool(QStringLiteral("include_subfolders"), s.includeSubfolders);
  co_await store->setBool(QStringLiteral("compare_across_folders"), s.compareAcrossFolders);
  for (FileType type : kFileTypes) co_await store->setBool(fileTypeKey(type), s.fileTypes.contains(type));
  co_await store->setBool(QStringLiteral("split_bursts_tab"), s.splitBurstsTab);
  co_await store->setBool(QStringLiteral("hide_everything_else_tab"), s.hideEverythingElseTab);
  co_await store->setBool(QStringLiteral("show_previously_kept_photos"), s.showPreviouslyKeptPhotos);
  co_await store->setInt(QStringLiteral("keep_count_small"), s.keepCountSmall);
  co_await store->setInt(QStringLiteral("keep_count_medium"), s.keepCountMedium);
  co_await store->setInt(QStringLiteral("keep_count_large"), s.keepCountLarge);
  co_await store->setInt(QStringLiteral("auto_empty_trash_days"), s.autoEmptyTrashDays);
  co_await store->setString(QStringLiteral("appearance_mode"), enumName(s.appearanceMode));
  co_await store->setString(QStringLiteral("raw_jpg_preference"), enumName(s.rawJpgPreference));
  co_await store->setString(QStringLiteral("review_sort_mode"), enumName(s.reviewSortMode));
  co_await store->setBool(QStringLiteral("review_sort_ascending"), s.reviewSortAscending);
  // An absent language is stored as a missing key, so that load reads back nullopt instead of the
  // previous choice.
  if (s.language) {
    co_await store->setString(QStringLiteral("language"), *s.language);
  } else {
    co_await store->remove(QStringLiteral("language"));
  }
}

// The fields are paired by hand: a new setting needs a line here as well as in Changes, load and
// save, or a change to it is silently ignored.
AppSettings AppSettings::copyWith(const Changes& c) const {
  AppSettings s = *this;
  apply(s.recentLibraries, c.recentLibraries);
  apply(s.lastScanRoots, c.lastScanRoots);
  apply(s.blurSensitivity, c.blurSensitivity);
  apply(s.duplicateSensitivity, c.duplicateSensitivity);
  apply(s.includeSubfolders, c.includeSubfolders);
  apply(s.compareAcrossFolders, c.compareAcrossFolders);
  apply(s.fileTypes, c.fileTypes);
  apply(s.splitBurstsTab, c.splitBurstsTab);
  apply(s.hideEverythingElseTab, c.hideEverythingElseTab);
  apply(s.showPreviouslyKeptPhotos, c.showPreviouslyKeptPhotos);
  apply(s.keepCountSmall, c.keepCountSmall);
  apply(s.keepCountMedium, c.keepCountMedium);
  apply(s.keepCountLarge, c.keepCountLarge);
  apply(s.autoEmptyTrashDays, c.autoEmptyTrashDays);
  apply(s.appearanceMode, c.appearanceMode);
  apply(s.rawJpgPreference, c.rawJpgPreference);
  apply(s.language, c.language);
  apply(s.reviewSortMode, c.reviewSortMode);
  apply(s.reviewSortAscending, c.reviewSortAscending);
  return s;
}

// Puts the path first and drops its older entry, so the list stays free of a second copy: A added
// to B, A, C gives A, B, C. With eight other entries held, a new path makes nine and the last one
// falls off. Paths are compared as exact text. A cache path leaves the record unchanged, since
// load would filter it out anyway.
AppSettings AppSettings::withRecentLibrary(const QString& path) const {
  if (isAppCachePath(path)) return *this;
  QStringList list{path};
  for (const QString& entry : recentLibraries) {
    if (entry != path) list << entry;
  }
  return copyWith({.recentLibraries = list.mid(0, kMaxRecentLibraries)});
}

// forceHydrateCloudFiles is not a stored setting; the caller decides it for each scan.
ScanOptionsDto AppSettings::toScanOptions(bool forceHydrateCloudFiles) const {
  ScanOptionsDto o;
  o.blurVarianceThreshold = blurVarianceThreshold();
  o.tightVisualThreshold = tightVisualThreshold();
  o.looseVisualThreshold = looseVisualThreshold();
  o.moderateVisualThreshold = moderateVisualThreshold();
  o.nearDuplicateVisualThreshold = nearDuplicateVisualThreshold();
  o.includeSubfolders = includeSubfolders;
  o.compareAcrossFolders = compareAcrossFolders;
  o.fileTypes = fileTypes;
  o.keepCountSmall = keepCountSmall;
  o.keepCountMedium = keepCountMedium;
  o.keepCountLarge = keepCountLarge;
  o.showPreviouslyKeptPhotos = showPreviouslyKeptPhotos;
  // Both enumerations list the same members in the same order.
  o.rawJpgPreference = static_cast<RawJpgPreferenceDto>(static_cast<int>(rawJpgPreference));
  o.forceHydrateCloudFiles = forceHydrateCloudFiles;
  return o;
}

double AppSettings::blurVarianceThreshold() const { return piecewise(blurSensitivity, kBlurThresholdKnots); }
// The tight and loose thresholds rise with the sensitivity, while the moderate and near-duplicate
// ones fall. At the default 0.5 they come to about 0.15, 0.38, 0.82 and 0.90.
double AppSettings::tightVisualThreshold() const { return piecewise(duplicateSensitivity, {0.03, 0.108, 0.192, 0.35}); }
double AppSettings::looseVisualThreshold() const { return piecewise(duplicateSensitivity, {0.15, 0.302, 0.458, 0.65}); }
double AppSettings::moderateVisualThreshold() const {
  return piecewise(duplicateSensitivity, {0.95, 0.856, 0.784, 0.55});
}
double AppSettings::nearDuplicateVisualThreshold() const {
  return piecewise(duplicateSensitivity, {0.98, 0.924, 0.876, 0.70});
}

std::optional<QString> AppSettings::matchingPreset(double value) {
  if (isNear(value, 0.5)) return QStringLiteral("balanced");
  if (isNear(value, 0.2)) return QStringLiteral("low");
  if (isNear(value, 0.8)) return QStringLiteral("high");
  return std::nullopt;
}

// Pulls a value onto a preset within the tolerance of isNear: 0.48 becomes 0.5, while 0.6 stays as
// it is.
double AppSettings::snapToPreset(double value) {
  for (double preset : {0.2, 0.5, 0.8}) {
    if (isNear(value, preset)) return preset;
  }
  return value;
}

// Compares whole path pieces, split at either kind of slash, so "/data/photos_cache/a.jpg" matches
// and "/data/photos_cache_old/a.jpg" does not. The case must match too.
bool AppSettings::isAppCachePath(const QString& path) {
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  for (const QString& piece : path.split(separators)) {
    if (piece == QLatin1String("photos_cache") || piece == QLatin1String("mediastore_cache")) return true;
  }
  return false;
}

}  // namespace zandel
