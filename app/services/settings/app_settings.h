// The person's settings as one immutable record, persisted field by field in
// the preferences store.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

#include "wire/file_type_set.h"
#include "wire/scan_options_dto.h"

namespace zandel {

enum class AppearanceMode { light, dark, system };
enum class RawJpgPreference { preferRaw, preferJpg, noPreference, keepBoth };
enum class ReviewSortMode { date, potentialSpaceSavings, groupSize, similarity };

// Stored form: the member name ("potentialSpaceSavings").
QString enumName(AppearanceMode value);
QString enumName(RawJpgPreference value);
QString enumName(ReviewSortMode value);
// Text form: "AppearanceMode.light".
QString enumText(AppearanceMode value);
QString enumText(RawJpgPreference value);
QString enumText(ReviewSortMode value);

class AppSettings {
 public:
  QStringList recentLibraries;
  QStringList lastScanRoots;
  double blurSensitivity = 0.5;
  double duplicateSensitivity = 0.5;
  bool includeSubfolders = true;
  bool compareAcrossFolders = true;
  FileTypeSet fileTypes = FileTypeSet::all();
  bool splitBurstsTab = false;
  bool hideEverythingElseTab = false;
  bool showPreviouslyKeptPhotos = false;
  qint64 keepCountSmall = 1;
  qint64 keepCountMedium = 2;
  qint64 keepCountLarge = 3;
  qint64 autoEmptyTrashDays = 30;
  AppearanceMode appearanceMode = AppearanceMode::system;
  RawJpgPreference rawJpgPreference = RawJpgPreference::preferRaw;
  std::optional<QString> language;  // absent: follow the system
  ReviewSortMode reviewSortMode = ReviewSortMode::potentialSpaceSavings;
  bool reviewSortAscending = false;

  // The fields a copy changes; an unset member keeps the current value. For
  // `language`, an engaged member holding nullopt clears the language.
  struct Changes {
    std::optional<QStringList> recentLibraries;
    std::optional<QStringList> lastScanRoots;
    std::optional<double> blurSensitivity;
    std::optional<double> duplicateSensitivity;
    std::optional<bool> includeSubfolders;
    std::optional<bool> compareAcrossFolders;
    std::optional<FileTypeSet> fileTypes;
    std::optional<bool> splitBurstsTab;
    std::optional<bool> hideEverythingElseTab;
    std::optional<bool> showPreviouslyKeptPhotos;
    std::optional<qint64> keepCountSmall;
    std::optional<qint64> keepCountMedium;
    std::optional<qint64> keepCountLarge;
    std::optional<qint64> autoEmptyTrashDays;
    std::optional<AppearanceMode> appearanceMode;
    std::optional<RawJpgPreference> rawJpgPreference;
    std::optional<std::optional<QString>> language;
    std::optional<ReviewSortMode> reviewSortMode;
    std::optional<bool> reviewSortAscending;
  };

  static QCoro::Task<AppSettings> load();
  QCoro::Task<> save() const;
  AppSettings copyWith(const Changes& changes) const;
  AppSettings withRecentLibrary(const QString& path) const;
  // The engine's scan options; `forceHydrateCloudFiles` asks it to download
  // online-only files before reading them.
  ScanOptionsDto toScanOptions(bool forceHydrateCloudFiles = false) const;

  double blurVarianceThreshold() const;
  double tightVisualThreshold() const;
  double looseVisualThreshold() const;
  double moderateVisualThreshold() const;
  double nearDuplicateVisualThreshold() const;

  // "low", "balanced", "high" or nothing.
  static std::optional<QString> matchingPreset(double value);
  static double snapToPreset(double value);
  // True when the path lies in one of the application's own photo mirrors.
  static bool isAppCachePath(const QString& path);

  static constexpr int kMaxRecentLibraries = 8;
};

}  // namespace zandel
